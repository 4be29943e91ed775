// The program's own button pictures: 16 x 16 drawings kept as editable XPM strips.
#pragma once

class QIcon;
class QString;

// A strip of two square cells, the picture and its disabled twin; the colour of
// the bottom-left pixel is the transparent one.
QIcon ButtonPicture(const QString &path);
