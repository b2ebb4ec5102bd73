#pragma once
// The screen object: the display's pixels per inch and the mouse pointers.

#include <optional>

#include <QCursor>
#include <QStringView>

namespace simps {

enum class TCursor { crDefault, crHSplit, crHelp };

class TScreen {
public:
    // Reads P, the vertical logical pixels per inch of the primary screen
    // (96 when there is no screen). Needs the application object's platform.
    TScreen();

    int PixelsPerInch() const { return pixelsPerInch_; }
    QCursor Cursors(TCursor id) const;

    // The identifier a layout description names ("crHSplit").
    static std::optional<TCursor> CursorFromName(QStringView name);

private:
    int pixelsPerInch_;
};

// The one screen object while the application runs.
extern TScreen* Screen;

}  // namespace simps
