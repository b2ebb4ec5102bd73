#pragma once
// SVG elements as text, for the picture: coordinates to hundredths of a
// pixel, text escaped, and paths of line segments clipped to a band of
// heights. Each element ends its line.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace simps::plot {

struct Point {
    double X, Y;
};

// v rounded to hundredths, without trailing zeros: "12", "-3.5", "0.25".
void AppendNumber(std::string& out, double v);
std::string Num(double v);

// The parts one after another: one string made at once.
std::string Concat(std::initializer_list<std::string_view> parts);
void Append(std::string& out, std::initializer_list<std::string_view> parts);

// The text with &, <, > and " escaped, for content and attribute values.
std::string Escape(std::string_view text);

// A picture's start, up to its white background: the XML declaration, the
// <svg> element of `width` by `height` units, labelled by its <title> and
// described by its <desc> (both escaped here), whose ids are "title" and
// "desc" after `idPrefix` (pictures shown in one page need ids of their own).
// The document ends with "</svg>\n".
std::string DocumentStart(int width, int height, std::string_view title, std::string_view desc,
                          std::string_view idPrefix = {});

// Each element below: `cls` its class (none when empty), `attributes` what
// follows the position attributes, each with its leading blank.
std::string LineElement(const char* cls, double x1, double y1, double x2, double y2, std::string_view attributes);
std::string TextElement(const char* cls, double x, double y, std::string_view attributes, std::string_view text);
std::string PolygonElement(const char* cls, std::string_view attributes, const std::vector<Point>& points);
std::string PathElement(const char* cls, std::string_view attributes, std::string_view data);
std::string CircleElement(const char* cls, double cx, double cy, double r);

// Path data for polylines, clipped to the heights from `top` to `bottom`:
// "M x y L x y ...", a new "M" where a segment does not start where the last
// one ended.
class PathData {
public:
    PathData(double top, double bottom) : top_(top), bottom_(bottom) {}
    void Line(Point p0, Point p1);
    // The next segment starts a new polyline.
    void Break() { open_ = false; }
    const std::string& data() const { return data_; }

private:
    bool Clip(Point& p0, Point& p1) const;
    void Append(Point p);
    double top_, bottom_;
    std::string data_;
    Point last_{0, 0};
    bool open_ = false;
};

}  // namespace simps::plot
