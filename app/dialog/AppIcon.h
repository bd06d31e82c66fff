#pragma once
// The application's icon (the window's and the About box's), drawn in code.
#include <QIcon>

QIcon ApplicationIcon();
