#include "src/features/library/folders_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "src/features/library/add_shadow_tile.h"
#include "src/features/library/folder_content_tile.h"
#include "src/features/library/folder_tile.h"
#include "src/features/library/library_calendar_bar.h"
#include "src/features/library/set_folder_tile.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/providers/home_state.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::library {

namespace {

constexpr int kGap = 20;

QString headingStyle(bool light, int size)
{
    return QStringLiteral("color:%1;font-size:%2px;font-weight:700;background:transparent;")
        .arg(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#1E2742"))
        .arg(size);
}

QLabel* emptyBox(const QString& text, int radius, QWidget* parent)
{
    auto* box = new QLabel(text, parent);
    box->setObjectName(QStringLiteral("libraryEmptyBox"));
    box->setWordWrap(true);
    box->setContentsMargins(20, 16, 20, 16);
    box->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0.7);border-radius:%1px;"
                                      "color:#45516F;font-size:14px;}")
                           .arg(radius));
    return box;
}

} // namespace

FoldersView::FoldersView(HomeState& home, mindmaps::MindmapIndex& mindmapIndex,
                         CalendarSyncService& calendar, LibraryCallbacks callbacks,
                         TileMaker typingTile, QWidget* parent)
    : QWidget(parent), m_home(home), m_mindmaps(mindmapIndex), m_calendar(calendar),
      m_callbacks(std::move(callbacks)), m_typingTile(std::move(typingTile)),
      m_column(new QVBoxLayout(this)), m_heading(new QLabel(QStringLiteral("Workspace"), this)),
      m_setsHeading(new QLabel(QStringLiteral("Sets"), this)), m_count(new QLabel(this)),
      m_search(new QLineEdit(this))
{
    setObjectName(QStringLiteral("foldersView"));
    m_column->setContentsMargins(0, 0, 0, 24);
    m_column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->addWidget(m_heading);
    top->addStretch();
    auto* organize = new QPushButton(iconText(u"tune") + QStringLiteral("  Organize"), this);
    organize->setObjectName(QStringLiteral("libraryOrganize"));
    organize->setCursor(Qt::PointingHandCursor);
    organize->setStyleSheet(QStringLiteral(
        "QPushButton{background:#E3EAFF;color:#2F4FB8;border:none;border-radius:14px;"
        "padding:8px 16px;font-weight:600;}"));
    connect(organize, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onOrganize)
            m_callbacks.onOrganize();
    });
    top->addWidget(organize);
    m_column->addLayout(top);
    m_count->setObjectName(QStringLiteral("libraryFolderCount"));
    m_column->addWidget(m_count);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search workspace"));
    m_search->addAction(makeIcon(u"search", QColor(0x6B, 0x72, 0x80), 20),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(44);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit{background:white;border:1.2px solid #DEE3F5;border-radius:18px;"
                       "padding:4px 12px;font-size:14px;color:#1E2742;}"
                       "QLineEdit:focus{border:1.5px solid #4B7BFF;}"));
    connect(m_search, &QLineEdit::textChanged, this, &FoldersView::rebuild);
    m_column->addWidget(m_search);
    m_folderSection = new QWidget(this);
    m_folderSection->setObjectName(QStringLiteral("libraryFolderSection"));
    new QVBoxLayout(m_folderSection);
    m_folderSection->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_folderSection);
    m_column->addWidget(m_setsHeading);
    m_calendarBar = new LibraryCalendarBar(m_calendar, m_home.setEntities(), this);
    m_column->addWidget(m_calendarBar);
    m_setSection = new QWidget(this);
    m_setSection->setObjectName(QStringLiteral("librarySetSection"));
    new QVBoxLayout(m_setSection);
    m_setSection->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_setSection);
    m_column->addStretch();
    connect(&m_home, &HomeState::changed, this, &FoldersView::rebuild);
    // The folder tiles count the mind maps.
    connect(&m_mindmaps, &mindmaps::MindmapIndex::changed, this, &FoldersView::rebuild);
    rebuild();
}

void FoldersView::rebuild()
{
    m_look = tileLookFor(m_home.backdrop().id);
    const bool light = m_home.prefersLightForeground();
    m_heading->setStyleSheet(headingStyle(light, 26));
    m_setsHeading->setStyleSheet(headingStyle(light, 20));
    m_count->setStyleSheet(
        QStringLiteral("color:%1;font-size:14px;background:transparent;")
            .arg(light ? QStringLiteral("rgba(255,255,255,0.85)") : QStringLiteral("#526081")));

    const QList<std::shared_ptr<FlashFolder>> folders = m_home.folderEntities();
    const QList<SetSummary> summaries = m_home.setSummaries();
    m_count->setText(folderCountText(int(folders.size())));
    m_calendarBar->setSets(m_home.setEntities());

    // Folders.
    for (QWidget* old : m_folderSection->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    m_emptyFolders = nullptr;
    const QList<std::shared_ptr<FlashFolder>> shownFolders =
        visibleFolders(folders, m_search->text());
    if (shownFolders.isEmpty()) {
        m_emptyFolders = emptyBox(emptyFoldersText(!folders.isEmpty()), 28, m_folderSection);
        m_folderSection->layout()->addWidget(m_emptyFolders);
    }
    m_folderGrid = new WrapGrid(m_folderSection, 0, kGap);
    m_folderGrid->setObjectName(QStringLiteral("libraryFolderGrid"));
    const QList<FlashMindmap> maps = m_mindmaps.allMindmaps();
    for (const auto& folder : shownFolders) {
        entities::FolderNode model{.name = folder->name,
                                   .subtitle = folder->subtitle,
                                   .setCount = int(folder->setIds.size()),
                                   .color = folder->color,
                                   .icon = folder->icon};
        for (const FlashMindmap& map : maps)
            if (map.folderId == folder->id)
                ++model.mindmapCount;
        const QString id = folder->id;
        const QPointer<FoldersView> self(this);
        FolderTileActions actions{
            .open =
                [this, id] {
                    if (m_callbacks.onOpenFolder)
                        m_callbacks.onOpenFolder(this, id);
                },
            .addSet =
                [this, id] {
                    if (m_callbacks.onCreateSet)
                        m_callbacks.onCreateSet(id);
                },
            .organize =
                [this] {
                    if (m_callbacks.onOrganize)
                        m_callbacks.onOrganize();
                },
            .editStyle =
                [this, id] {
                    if (m_callbacks.onEditFolder)
                        m_callbacks.onEditFolder(id);
                },
            .move =
                [this, id] {
                    if (m_callbacks.onMoveFolder)
                        m_callbacks.onMoveFolder(this, id);
                },
            .remove =
                [callback = m_callbacks.onDeleteFolder, id] {
                    if (callback)
                        callback(id);
                },
        };
        m_folderGrid->addTile(new FolderTile(id, model, m_look, actions, m_folderGrid));
    }
    m_folderGrid->addTile(new AddShadowTile(
        QStringLiteral("New folder"), m_look,
        [this] {
            if (m_callbacks.onCreateFolder)
                m_callbacks.onCreateFolder();
        },
        m_folderGrid));
    m_folderSection->layout()->addWidget(m_folderGrid);

    // Sets.
    for (QWidget* old : m_setSection->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    m_emptySets = nullptr;
    const QList<SetSummary> shownSets = visibleSets(summaries, m_search->text());
    if (shownSets.isEmpty()) {
        m_emptySets = emptyBox(emptySetsText(!summaries.isEmpty()), 24, m_setSection);
        m_setSection->layout()->addWidget(m_emptySets);
    }
    m_setGrid = new WrapGrid(m_setSection, 0, kGap);
    m_setGrid->setObjectName(QStringLiteral("librarySetGrid"));
    for (const SetSummary& summary : shownSets) {
        const QString id = summary.id.value_or(QString());
        const std::shared_ptr<FlashSet> set = m_home.getSetById(id);
        SetTileActions actions{
            .open = m_callbacks.onOpenSet,
            .editStyle = m_callbacks.onEditSet,
            .move =
                [this](const QString& setId) {
                    if (m_callbacks.onMoveSet)
                        m_callbacks.onMoveSet(this, setId);
                },
            .remove =
                [callback = m_callbacks.onDeleteSet, id] {
                    if (callback)
                        callback(id);
                },
        };
        m_setGrid->addTile(new SetFolderTile(summary, set ? set->iconAsset : std::nullopt, m_look,
                                             actions, &m_calendar, false, m_setGrid));
    }
    if (m_typingTile) {
        if (QWidget* typing = m_typingTile(m_setGrid)) {
            typing->setObjectName(QStringLiteral("libraryTypingTile"));
            m_setGrid->addTile(typing);
            m_typing = typing;
        }
    }
    m_setGrid->addTile(new AddShadowTile(
        QStringLiteral("New set"), m_look,
        [this] {
            if (m_callbacks.onCreateSet)
                m_callbacks.onCreateSet(std::nullopt);
        },
        m_setGrid));
    m_setSection->layout()->addWidget(m_setGrid);
    sizeTiles();
    emit rebuilt();
}

void FoldersView::sizeTiles()
{
    const int available =
        effectiveWidth(width() > 0 ? double(width()) : qInf(), window() ? window()->width() : 1024);
    m_tileWidth = int(FolderContentTile::widthFor(available));
    for (WrapGrid* grid : {m_folderGrid, m_setGrid}) {
        if (!grid)
            continue;
        for (QWidget* tile : grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int height = qobject_cast<SetFolderTile*>(tile) ? SetFolderTile::kHeight : 222;
            tile->setFixedSize(m_tileWidth, std::max(height, tile->minimumHeight()));
        }
        grid->updateGeometry();
    }
}

void FoldersView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizeTiles();
}

} // namespace tavora::library
