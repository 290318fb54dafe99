// The program's icon, for the window and the tray.
#pragma once

#include <QIcon>

QIcon ProgramIcon();
