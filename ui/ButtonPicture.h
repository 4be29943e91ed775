// The program's own button pictures: 16 x 16 drawings kept as editable XPM strips.
#pragma once

class QIcon;
class QPushButton;
class QRect;
class QString;
class QWidget;

// A strip of two square cells, the picture and its disabled twin; the colour of
// the bottom-left pixel is the transparent one.
QIcon ButtonPicture(const QString &path);

// A push button named `name` showing the picture at `path` left of `text`, at
// `geometry`; the picture is read when the button is first drawn.
QPushButton *MakePictureButton(QWidget *parent, const char *name, const QString &text, const QString &path,
                               const QRect &geometry);
