#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QString>

#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::sites {

// Places a page's blocks by the page's layout (sitePageGrid): a flow page and any narrow one
// stack them full width; columns flow left to right and top to bottom, `_space(16)` apart, each
// row as tall as its tallest block. Hidden blocks take no place.
class SitePageGridLayout : public QLayout {
public:
    SitePageGridLayout(studysite::StudySiteConfig config, QString pageId, bool narrow,
                       QWidget* parent = nullptr);
    ~SitePageGridLayout() override;

    // Where each shown block goes at this width, in item order.
    QList<QRect> placements(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The height the blocks take; fills `out` with their rects when given.
    int arrange(int width, QList<QRect>* out) const;

    studysite::StudySiteConfig m_config;
    QString m_pageId;
    bool m_narrow = false;
    QList<QLayoutItem*> m_items;
};

} // namespace tavora::sites
