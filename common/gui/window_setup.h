#pragma once
// What both programs set up once, right after the QApplication is created and
// before their window: the carried window font (window_font.h), the window
// style (window_style.h), and Qt's own texts in Russian (the context menus'
// "Копировать", the buttons of the standard boxes) whatever the user's
// locale, since the whole interface is Russian. Qt's translation travels
// inside the programs like the font. On Windows it also passes a change of
// the user's regional settings on to the windows as a locale change, as Qt
// does by itself elsewhere.

namespace common {

inline constexpr const char* kQtRussianResource = ":/common/translations/qtbase_ru.qm";

void SetUpWindows();

}  // namespace common
