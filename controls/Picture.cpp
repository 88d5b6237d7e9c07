/*
 * Chooses between a picture's pixel art and a rendering of its scalable art, made when first
 * needed.
 */
#include "controls/Picture.h"

#include "controls/FineArt.h"

#include <utility>

TPicture::TPicture(QPixmap pixelArt, QString scalableArt)
    : m_pixelArt(std::move(pixelArt)), m_scalableArt(std::move(scalableArt)) {}

const QPixmap &TPicture::For(qreal ratio) const {
    if (!FineArt::Wanted(ratio) || m_scalableArt.isEmpty())
        return m_pixelArt;
    // A null result is kept as well, so a failed rendering is not tried again until the ratio
    // changes.
    if (ratio != m_fineRatio) {
        m_fine = FineArt::Render(m_scalableArt, m_pixelArt.size(), ratio);
        m_fineRatio = ratio;
    }
    return m_fine.isNull() ? m_pixelArt : m_fine;
}
