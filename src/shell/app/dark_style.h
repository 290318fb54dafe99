// One dark look for the stock Qt windows the program opens (the About box,
// the window menu, message and question boxes, the file dialogs) and for the
// scroll bars of the advanced page's lists, so that nothing light stands out
// from the skin: white on near-black, with the teal of the program's menus as
// the accent.
#pragma once

#include <QColor>
#include <QString>

inline const QColor KVO_ACCENT{0, 120, 153};
inline const QColor KVO_DARK_BACKGROUND{24, 24, 24};

// For a top-level dialog or menu and everything in it.
QString DarkStyleSheet();
// For the two lists of the advanced page (black like the skin's controls).
QString DarkListStyleSheet();
