// The banner and the program's icon drawn for the screen's pixels: at scale 2 from their pictures
// at twice the size, and the banner's lettering never distorted.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

class QLabel;

namespace zemboria {

// The banner for a strip of `size` (logical pixels) at `pixelRatio`: the picture at the strip's
// height in its own proportions, centred; left and right of it the strip goes on in the picture's
// edge colours, so the banner spans the width as if stretched. A strip narrower than the picture
// takes the picture at its width, centred on the strip's height. From banner@2x above ratio 1.
QImage BannerFor(QSize size, double pixelRatio);

// Keeps the banner label `banner` showing BannerFor its size, as the window resizes.
void KeepBannerProportions(QLabel* banner);

// The icon `resource` with the "@2x" picture beside it, if there is one, for a ratio of 2.
QIcon SharpIcon(const QString& resource);

// Shows the icon `resource` in `label` at the label's size from the sharpest picture the screen
// needs (the "@2x" picture beside it at scale 2).
void ShowSharpIcon(QLabel* label, const QString& resource);

}  // namespace zemboria
