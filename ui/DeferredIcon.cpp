// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeferredIcon.h"

#include <QIconEngine>

#include <memory>
#include <utility>

namespace {

// Shared by an icon and its copies, so that the pictures are made once.
class TPendingIcon {
public:
    explicit TPendingIcon(std::function<QIcon()> make) : m_make(std::move(make)) {}

    // An emptied `m_make` is itself the mark that the pictures exist, so there is no separate flag
    // to keep in step.
    bool Made() const { return !m_make; }

    // The first call runs the maker and stores its icon; later calls return the stored one, even
    // if it came out null.
    const QIcon &Icon()
    {
        if (m_make) {
            m_icon = m_make();
            // Cleared only after the call has returned: if the maker throws, it stays in place and
            // the next request tries again. Clearing it also frees whatever it captured.
            m_make = nullptr;
        }
        return m_icon;
    }

private:
    std::function<QIcon()> m_make;
    QIcon m_icon;
};

// QIcon::pixmap() hands scaledPixmap() the size in device pixels up to Qt 6.7 and in
// device-independent ones from 6.8 on. Taken the wrong way, a picture at ratio 2
// would be one made for half the pixels, scaled up and blurred.
QSize DeviceIndependent(const QSize &size, qreal scale)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    Q_UNUSED(scale)
    return size;
#else
    return (QSizeF(size) / scale).toSize();
#endif
}

class TDeferredIconEngine : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::shared_ptr<TPendingIcon> pending) : m_pending(std::move(pending)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_pending->Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The ratio is fixed at 1.0, so `size` is taken as plain pixels and a 16 x 16 request is
        // not enlarged for a dense screen.
        return m_pending->Icon().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return m_pending->Icon().pixmap(DeviceIndependent(size, scale), scale, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_pending->Icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_pending->Icon().availableSizes(mode, state);
    }

    // Layouts ask this early; until the pictures are made, one is expected.
    bool isNull() override { return m_pending->Made() && m_pending->Icon().isNull(); }

    QString key() const override { return QStringLiteral("tarvolin-deferred"); }

    // The clone shares the pending icon, so whichever copy is drawn first makes the pictures for
    // both.
    QIconEngine *clone() const override { return new TDeferredIconEngine(m_pending); }

private:
    std::shared_ptr<TPendingIcon> m_pending;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make)
{
    return QIcon(new TDeferredIconEngine(std::make_shared<TPendingIcon>(std::move(make))));
}
