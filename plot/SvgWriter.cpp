#include "plot/SvgWriter.h"

#include <cmath>

namespace simps::plot {

void AppendNumber(std::string& out, double v) {
    long long hundredths = std::llround(v * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    out += std::to_string(hundredths / 100);
    const long long fraction = hundredths % 100;
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
}

std::string Num(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

std::string Escape(std::string_view text) {
    std::string out;
    for (char ch : text) {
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

std::string DocumentStart(int width, int height, std::string_view title, std::string_view desc) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" width=\"" + w +
           "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\" role=\"img\" aria-labelledby=\"title desc\" font-family=\"" +
           "DejaVu Sans, Liberation Sans, Arial, sans-serif\" font-size=\"12\">\n";
    svg += "<title id=\"title\">" + Escape(title) + "</title>\n";
    svg += "<desc id=\"desc\">" + Escape(desc) + "</desc>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    return svg;
}

namespace {

std::string Open(const char* element, const char* cls) {
    std::string out = std::string("<") + element;
    if (cls[0] != '\0') out += std::string(" class=\"") + cls + "\"";
    return out;
}

}  // namespace

std::string LineElement(const char* cls, double x1, double y1, double x2, double y2, const std::string& attributes) {
    return Open("line", cls) + " x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
           Num(y2) + "\"" + attributes + "/>\n";
}

std::string TextElement(const char* cls, double x, double y, const std::string& attributes, std::string_view text) {
    return Open("text", cls) + " x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + attributes + ">" + Escape(text) +
           "</text>\n";
}

std::string PolygonElement(const char* cls, const std::string& attributes, const std::vector<Point>& points) {
    std::string out = Open("polygon", cls) + attributes + " points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) out += ' ';
        AppendNumber(out, points[i].X);
        out += ',';
        AppendNumber(out, points[i].Y);
    }
    return out + "\"/>\n";
}

std::string PathElement(const char* cls, const std::string& attributes, const std::string& data) {
    return Open("path", cls) + attributes + " d=\"" + data + "\"/>\n";
}

std::string CircleElement(const char* cls, double cx, double cy, double r) {
    return Open("circle", cls) + " cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(r) + "\"/>\n";
}

void PathData::Line(Point p0, Point p1) {
    if (!Clip(p0, p1)) return;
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
        if ((p0.Y < top_ && p1.Y < top_) || (p0.Y > bottom_ && p1.Y > bottom_)) return false;
        auto cut = [](const Point& from, const Point& to, double Y) {
            const double t = (Y - from.Y) / (to.Y - from.Y);
            return Point{from.X + t * (to.X - from.X), Y};
        };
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
