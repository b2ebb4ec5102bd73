/*
 * Keeps the primary screen's vertical pixel density, read once at construction, and turns layout
 * cursor names into identifiers and identifiers into Qt cursors.
 */
#include "ui/Screen.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

namespace simps {

TScreen* Screen = nullptr;

TScreen::TScreen() : pixelsPerInch_(96) {
    // Rounding matters: 95.6 gives 96, where the cast alone would give 95.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        pixelsPerInch_ = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
}

QCursor TScreen::Cursors(TCursor id) const {
    switch (id) {
    case TCursor::crHSplit: return QCursor(Qt::SplitHCursor);
    case TCursor::crHelp: return QCursor(Qt::WhatsThisCursor);
    case TCursor::crDefault: break;
    }
    return QCursor(Qt::ArrowCursor);
}

// Matches case exactly; an unknown name gives nullopt, not crDefault.
std::optional<TCursor> TScreen::CursorFromName(QStringView name) {
    if (name == u"crDefault") return TCursor::crDefault;
    if (name == u"crHSplit") return TCursor::crHSplit;
    if (name == u"crHelp") return TCursor::crHelp;
    return std::nullopt;
}

}  // namespace simps
