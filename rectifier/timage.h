#pragma once
// The picture control of the window: a fixed bitmap at the control's top-left
// corner, neither stretched nor centred.
//
// The bitmap is drawn by tools/pictures for the scales a desktop offers, 1,
// 1.25, 1.5, 1.75 and 2, one file per scale, and the control shows the one
// drawn for the scale of the screen it stands on, screen pixel for screen
// pixel: enlarged by a fraction instead, a bitmap of one-pixel lines shows
// lines of one and two pixels side by side and diagonals broken into dots. A
// scale that is a whole multiple of a drawn one (3, 4, 2.5, 3.5) takes that
// picture with every pixel repeated; any other scale takes the nearest drawn
// scale below it, enlarged the rest of the way without smoothing, so that the
// lines stay sharp though not all of one width.
//
// pixmap() is the picture at scale 1, as the window's description gives it.

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringView>

class TImage : public QLabel {
public:
    using QLabel::QLabel;

    // `path` names the resource of the picture at scale 1, "…/name.xpm"; the
    // pictures of the other scales lie beside it as name_125.xpm,
    // name_150.xpm, name_175.xpm and name_200.xpm, in percent.
    void setDrawnPictures(QStringView path);

    // The picture this control shows on a screen of the given device pixel
    // ratio, with that ratio as its own, so that its size in the window's
    // coordinates is the size of the picture at scale 1; a null pixmap when
    // no picture is set.
    QPixmap pictureFor(qreal ratio) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString path_;
    mutable qreal shownRatio_ = 0;
    mutable QPixmap shown_;
};
