/*
 * Builds SVG markup as strings. DocumentStart writes the opening, the element functions each
 * return one finished line, and PathData gathers segments whose text is then passed to
 * PathElement. All coordinates go through AppendNumber, so they share one rounding. Titles,
 * descriptions and text content are escaped here, while class names, attributes and path data are
 * written as given and must already be valid markup.
 */
#include "plot/SvgWriter.h"

#include <cmath>

namespace simps::plot {

void AppendNumber(std::string& out, double v) {
    // Rounding to whole hundredths first leaves only integer arithmetic: -3.5 becomes -350,
    // written as "-", "3" and ".5". A value that rounds to 0, such as -0.001, has no sign left and
    // gives "0". v must be finite, and v * 100 must fit a long long.
    long long hundredths = std::llround(v * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    out += std::to_string(hundredths / 100);
    const long long fraction = hundredths % 100;
    if (fraction != 0) {
        out += '.';
        // The tenths digit is written even when it is 0, so 0.05 gives ".05"; the hundredths digit
        // is left out when it is 0.
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
}

std::string Num(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

void Append(std::string& out, std::initializer_list<std::string_view> parts) {
    // The total is reserved at once to avoid repeated growth. No part may view `out` itself, since
    // reserving can move its buffer and leave that view dangling.
    std::size_t size = out.size();
    for (std::string_view part : parts) size += part.size();
    out.reserve(size);
    for (std::string_view part : parts) out += part;
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    Append(out, parts);
    return out;
}

std::string Escape(std::string_view text) {
    std::string out;
    for (char ch : text) {
        // Single quotes pass unchanged, so attribute values must stand in double quotes, as they
        // do here. The bytes of multi-byte UTF-8 characters never equal these four and are copied
        // as they are.
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string DocumentStart(int width, int height, std::string_view title, std::string_view desc,
                          std::string_view idPrefix) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    // Each id is used twice, in aria-labelledby and on its own element, and the two must match for
    // the label to be found.
    const std::string titleId = Concat({idPrefix, "title"}), descId = Concat({idPrefix, "desc"});
    return Concat({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" width=\"",
                   w, "\" height=\"", h, "\" viewBox=\"0 0 ", w, " ", h, "\" role=\"img\" aria-labelledby=\"", titleId,
                   " ", descId,
                   "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\" font-size=\"12\">\n"
                   "<title id=\"",
                   titleId, "\">", Escape(title), "</title>\n<desc id=\"", descId, "\">", Escape(desc),
                   "</desc>\n<rect x=\"0\" y=\"0\" width=\"", w, "\" height=\"", h, "\" fill=\"#ffffff\"/>\n"});
}

namespace {

std::string Open(const char* element, const char* cls) {
    std::string out = Concat({"<", element});
    // An empty class writes no attribute at all. cls must not be null, as its first character is
    // read.
    if (cls[0] != '\0') Append(out, {" class=\"", cls, "\""});
    return out;
}

}  // namespace

std::string LineElement(const char* cls, double x1, double y1, double x2, double y2, std::string_view attributes) {
    std::string out = Open("line", cls);
    // The strings returned by Num are temporaries that live until the end of this statement, so
    // the views of them stay valid throughout Append.
    Append(out, {" x1=\"", Num(x1), "\" y1=\"", Num(y1), "\" x2=\"", Num(x2), "\" y2=\"", Num(y2), "\"", attributes, "/>\n"});
    return out;
}

std::string TextElement(const char* cls, double x, double y, std::string_view attributes, std::string_view text) {
    std::string out = Open("text", cls);
    Append(out, {" x=\"", Num(x), "\" y=\"", Num(y), "\"", attributes, ">", Escape(text), "</text>\n"});
    return out;
}

std::string PolygonElement(const char* cls, std::string_view attributes, const std::vector<Point>& points) {
    std::string out = Open("polygon", cls);
    Append(out, {attributes, " points=\""});
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) out += ' ';
        AppendNumber(out, points[i].X);
        out += ',';
        AppendNumber(out, points[i].Y);
    }
    out += "\"/>\n";
    return out;
}

std::string PathElement(const char* cls, std::string_view attributes, std::string_view data) {
    std::string out = Open("path", cls);
    Append(out, {attributes, " d=\"", data, "\"/>\n"});
    return out;
}

std::string CircleElement(const char* cls, double cx, double cy, double r) {
    std::string out = Open("circle", cls);
    Append(out, {" cx=\"", Num(cx), "\" cy=\"", Num(cy), "\" r=\"", Num(r), "\"/>\n"});
    return out;
}

void PathData::Line(Point p0, Point p1) {
    // A segment wholly outside the band changes neither last_ nor open_, so the next visible one
    // is still compared with the last point drawn.
    if (!Clip(p0, p1)) return;
    // The tolerance lets ends that differ only by floating-point rounding count as joined. The
    // comparison uses the unrounded coordinates, not the hundredths written to the text.
    if (!open_ || std::fabs(p0.X - last_.X) > 1e-9 || std::fabs(p0.Y - last_.Y) > 1e-9) {
        data_ += data_.empty() ? "M" : " M";
        Append(p0);
    }
    data_ += " L";
    Append(p1);
    last_ = p1;
    open_ = true;
}

// The part of the segment p0-p1 between the top and the bottom; false where none is.
bool PathData::Clip(Point& p0, Point& p1) const {
    const auto inside = [this](double Y) { return Y >= top_ && Y <= bottom_; };
    if (!inside(p0.Y) || !inside(p1.Y)) {
        // With both ends beyond the same limit nothing is visible. Y grows downwards, so above the
        // band means less than top_.
        if ((p0.Y < top_ && p1.Y < top_) || (p0.Y > bottom_ && p1.Y > bottom_)) return false;
        auto cut = [](const Point& from, const Point& to, double Y) {
            // The divisor is not 0 here: a cut is made only when `from` and `to` lie on different
            // sides of Y, or one of them on it. For a top of 0, the segment from (0, -50) to (10,
            // 50) gives t = 0.5 and the point (5, 0).
            const double t = (Y - from.Y) / (to.Y - from.Y);
            return Point{from.X + t * (to.X - from.X), Y};
        };
        // Both cuts work from the original ends, because p0 may already have been replaced when p1
        // is computed.
        const Point a = p0, b = p1;
        if (a.Y < top_) p0 = cut(a, b, top_);
        if (a.Y > bottom_) p0 = cut(a, b, bottom_);
        if (b.Y < top_) p1 = cut(a, b, top_);
        if (b.Y > bottom_) p1 = cut(a, b, bottom_);
    }
    return true;
}

void PathData::Append(Point p) {
    AppendNumber(data_, p.X);
    data_ += ' ';
    AppendNumber(data_, p.Y);
}

}  // namespace simps::plot
