// The calculator's core as the web page's worker sees it: a few C functions
// around a calculation session. Texts go in and out as UTF-8; each answer is
// one JSON object, so that a new piece of an answer is one more member.
//
//   SimpsUseSeparatorSetting(setting)  the browser locale's decimal text; answers
//                                      {"separator": the separator in force,
//                                       "descriptions": {control: what its field
//                                       takes, for a screen reader, in that separator}}
//   SimpsScaleControl(...)             a control's design bounds and font height,
//                                      scaled as the window scales them
//   SimpsConstants()                   {"fieldMaxLength", "editHeightOverLine",
//                                       "cancelledText", "resultControl"}
//   SimpsSetField(control, text, full) a field's text before "Calcola"
//   SimpsCalculate()                   runs the command: each write goes to
//                                      Module.onFieldWritten(control, text) at once,
//                                      what is known exactly, once the inputs are
//                                      read and before the engine starts, to
//                                      Module.onExactKnown(summary), each new
//                                      subinterval count to Module.onProgress(n),
//                                      the refinement table's header and each row
//                                      as it is computed to Module.onTableRow(cells,
//                                      n) (cells: a JSON array of texts; n: the row's
//                                      subinterval count, 0 for the header), the
//                                      picture (SVG) once the inputs are read and again
//                                      when it has ended to Module.onPicture(svg);
//                                      answers {"ok": true, "result", "tooltip",
//                                      "notes"} or {"ok": false, "errorClass", "message"}
//                                      ("tooltip": the result field's tooltip,
//                                      lines joined by "\n"; "notes": what is known
//                                      exactly beside the result, one line each)
//   SimpsDrawCancelled(lastCount)      in a new worker after a calculation was
//                                      abandoned: its picture, from the same fields,
//                                      with the cancel message, to Module.onPicture
//
// Fields are named by their controls' names in the window's layout
// description ("Edit2" for a, "Edit4" for eps, "Edit5" for the result).

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command/CalculateCommand.h"
#include "command/CalculationSession.h"
#include "command/FieldDescription.h"
#include "layout/LayoutRules.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "plot/Picture.h"
#include "plot/Refinement.h"
#include "web/Json.h"

EM_JS(void, SimpsFieldWrittenJs, (const char* control, const char* text), {
    if (Module["onFieldWritten"]) Module["onFieldWritten"](UTF8ToString(control), UTF8ToString(text));
});

EM_JS(void, SimpsExactKnownJs, (const char* summary), {
    if (Module["onExactKnown"]) Module["onExactKnown"](UTF8ToString(summary));
});

EM_JS(void, SimpsTableRowJs, (const char* cells, int n), {
    if (Module["onTableRow"]) Module["onTableRow"](UTF8ToString(cells), n);
});

EM_JS(void, SimpsPictureJs, (const char* svg), {
    if (Module["onPicture"]) Module["onPicture"](UTF8ToString(svg));
});

EM_JS(int, SimpsProgressJs, (int n), {
    return Module["onProgress"] ? (Module["onProgress"](n) === false ? 0 : 1) : 1;
});

namespace simps::web {
namespace {

// The page's fields as the command sees them: texts handed in before the
// command runs, each write passed on to the page as it happens.
class PageFields : public CalculatorFields {
public:
    std::string Text(Field field) const override {
        const Entry& entry = entries_[Index(field)];
        return FieldText(entry.text, entry.full);
    }
    void SetText(Field field, std::string_view text) override {
        Entry& entry = entries_[Index(field)];
        entry.text.assign(text);
        entry.full = false;
        SimpsFieldWrittenJs(std::string(ControlNameOf(field)).c_str(), entry.text.c_str());
    }
    void Set(Field field, std::string text, bool full) { entries_[Index(field)] = {std::move(text), full}; }

private:
    struct Entry {
        std::string text;
        bool full = false;
    };
    static std::size_t Index(Field field) { return static_cast<std::size_t>(field); }
    std::array<Entry, std::size(kFields)> entries_;
};

PageFields g_fields;
std::string g_answer;  // the last answer, alive until the next call

template <class Json>
const char* Answer(const Json& json) {
    g_answer = json.Text();
    return g_answer.c_str();
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text.append(text.empty() ? "" : "\n").append(line);
    return text;
}

JsonArray Array(const std::vector<std::string>& lines) {
    JsonArray array;
    for (const std::string& line : lines) array.Add(line);
    return array;
}

// The picture of the calculation as far as it went, to the page.
void SendPicture(const plot::PictureRequest& request) { SimpsPictureJs(plot::PictureSvg(request).c_str()); }

// The calculation as it happens, to the page: what is known exactly and the
// picture once the inputs are read, the table's header then, each row as soon
// as it is computed (so a calculation that ends in an error or is abandoned
// leaves the rows it had), and each new subinterval count. (The picture is
// drawn outside the engine, whose arithmetic traps.)
class PageView final : public CalculationView {
public:
    void InputsRead(const CalculationSession& session) override {
        SimpsExactKnownJs(session.ExactSummary().c_str());
        SendPicture(session.Picture());
        SimpsTableRowJs(Array(session.TableHeader()).Text().c_str(), 0);
    }
    void RowAdded(const CalculationSession& session, std::size_t row) override {
        SimpsTableRowJs(Array(session.TableCells(row)).Text().c_str(), session.record().rows()[row].n);
    }
    bool Continue(std::int32_t n) override {
        if (n == lastReported_) return true;
        lastReported_ = n;
        return SimpsProgressJs(n) != 0;
    }

private:
    std::int32_t lastReported_ = 0;
};

// Stops a calculation at its first report, once its inputs are read.
class StopAtOnce final : public CalculationView {
public:
    bool Continue(std::int32_t) override { return false; }
};

}  // namespace
}  // namespace simps::web

using namespace simps;
using namespace simps::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* SimpsUseSeparatorSetting(const char* setting) {
    SetDecimalSeparator(SeparatorOfSetting(setting));
    const char separator = DecimalSeparator();
    JsonObject descriptions;
    for (Field field : kFields) descriptions.Add(ControlNameOf(field), FieldDescription(field, separator));
    return Answer(JsonObject().Add("separator", std::string(1, separator)).Add("descriptions", descriptions));
}

// One control's bounds and own font height (0: it shows the form's font) as
// the description gives them, scaled for text `textHeight` pixels high where
// the design had `designTextHeight`: [left, top, width, height, fontHeight].
EMSCRIPTEN_KEEPALIVE const char* SimpsScaleControl(int left, int top, int width, int height, int fontHeight,
                                                   int textHeight, int designTextHeight, int pixelsPerInch) {
    DesignBounds r{left, top, width, height};
    if (textHeight != designTextHeight) {
        r = ScaleBounds(r, textHeight, designTextHeight);
        if (fontHeight != 0) fontHeight = -ScaledFontPixels(-fontHeight, textHeight, designTextHeight, pixelsPerInch);
    }
    return Answer(JsonArray().Add(r.left).Add(r.top).Add(r.width).Add(r.height).Add(fontHeight));
}

EMSCRIPTEN_KEEPALIVE const char* SimpsConstants() {
    return Answer(JsonObject()
                      .Add("fieldMaxLength", kEditMaxLength)
                      .Add("editHeightOverLine", kEditHeightOverLine)
                      .Add("cancelledText", Sentence(LoadMessage(msg::kCancelled)))
                      .Add("resultControl", ControlNameOf(Field::Result)));
}

// Returns 0, or -1 for a control that holds no field.
EMSCRIPTEN_KEEPALIVE int SimpsSetField(const char* control, const char* text, int full) {
    for (Field field : kFields) {
        if (ControlNameOf(field) == control) {
            g_fields.Set(field, text, full != 0);
            return 0;
        }
    }
    return -1;
}

EMSCRIPTEN_KEEPALIVE const char* SimpsCalculate() {
    CalculationSession session;
    PageView view;
    JsonObject answer;
    if (session.Run(g_fields, view)) {
        const std::vector<std::string> notes = session.ResultNotes();
        answer.Add("ok", true)
            .Add("result", session.outcome().text)
            .Add("tooltip", Lines(session.ResultTooltip()))
            .Add("notes", Array(notes));
        SendPicture(session.Picture());
    } else {
        const CalculationError& error = session.error();
        answer.Add("ok", false).Add("errorClass", error.className).Add("message", Sentence(error.message));
        if (session.InputsKnown() && !error.outOfMemory) SendPicture(session.Picture());
    }
    return Answer(answer);
}

// A calculation abandoned by ending its worker leaves the picture drawn as
// it started: a new worker, given the same fields, draws it again with the
// cancel message and the parabolas for `lastCount`, the largest subinterval
// count that calculation reached. The fields are read by the command itself,
// stopped at its first progress report; fields that cannot be read give no
// picture.
EMSCRIPTEN_KEEPALIVE void SimpsDrawCancelled(int lastCount) {
    CalculationSession session;
    StopAtOnce view;
    session.Run(g_fields, view);
    if (!session.InputsKnown()) return;
    plot::PictureRequest request = session.Picture();
    request.error = LoadMessage(msg::kCancelled);
    request.lastCount = lastCount;
    SendPicture(request);
}

}  // extern "C"

int main() {
    ResetFpu();
    InstallFaultMapping();
    return 0;
}
