#pragma once

// What the study-site designer does, without widgets: the working design, the texts of its
// lists, the interaction dialog's result and the note-block edits.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/sites/picker/linked_flashcard_selection.h"
#include "src/shared/models/study_site/study_site_config.h"

namespace tavora {
struct FlashSet;
}

namespace tavora::sites {

enum class StudySitePreviewMode { desktop, mobile };

// A page title as the designer's lists show it: "Section" when blank.
QString designerSectionLabel(const QString& pageTitle);
// The spacing scale as a percentage ("115%").
QString designerSpacingLabel(double spacingScale);
// The list entry's second line: the kind's name, then " · section" when it has a page.
QString designerWidgetSubtitle(const studysite::StudySiteWidget& widget);
QString designerWidgetIcon(studysite::StudySiteWidgetType type);
QString designerAddSheetLabel(studysite::StudySiteWidgetType type);
QString designerEditDialogTitle(studysite::StudySiteWidgetType type);

// Which fields the interaction dialog shows for a kind.
struct DesignerWidgetFields {
    bool body = false;
    bool items = false;
    bool options = false;
    bool destination = false;
};
DesignerWidgetFields designerWidgetFields(studysite::StudySiteWidgetType type);

// The texts of the interaction dialog's fields.
struct DesignerWidgetDraft {
    QString title;
    QString body;
    QString items;   // one per line
    QString options; // one per line, "* " before a correct one
    QString pageId;  // empty: all sections
    QString targetPageId;
    QString targetUrl;

    static DesignerWidgetDraft from(const studysite::StudySiteWidget* initial);
};

QList<studysite::StudySiteWidgetOption> parseDesignerOptions(const QString& text);
QString designerOptionsText(const QList<studysite::StudySiteWidgetOption>& options);
// The dialog's result; none while the trimmed title is empty. Fields the kind does not show
// keep the values of `initial`.
std::optional<studysite::StudySiteWidget>
buildDesignerWidget(studysite::StudySiteWidgetType type, const DesignerWidgetDraft& draft,
                    const studysite::StudySiteWidget* initial, Timestamp now);

// A deck interaction for the picker's answer; `pageId` empty or none: every section.
studysite::StudySiteWidget makeDeckWidget(const FlashSet& set,
                                          const LinkedFlashcardSelection& selection,
                                          const std::optional<QString>& pageId, Timestamp now);
// Points `widget` at `set` and the chosen cards; its section stays.
void relinkDeckWidget(studysite::StudySiteWidget& widget, const FlashSet& set,
                      const LinkedFlashcardSelection& selection);

// Whether a web address may be shown as a link: http or https with a host, no spaces or
// control characters.
bool isShowableWebAddress(const QString& text);

// `text` with its characters replaced by `replacement`, keeping the spans over the unchanged
// start and end; a span that covers both sides of the change covers the new text too.
notes::AttributedText replaceKeepingAttributions(const notes::AttributedText& text,
                                                 const QString& replacement);

// The dialog of a note block edited from the preview.
struct DesignerBlockEdit {
    enum class Kind { pageLink, visual, text, quote, code, image, table };
    Kind kind = Kind::visual;
    QString title;
    QStringList labels; // empty for a single unlabelled field
    QStringList values;

    bool hasDialog() const { return kind != Kind::pageLink && kind != Kind::visual; }
    static DesignerBlockEdit of(const notes::BlockNode& node);
    // The snack bar's text for the kinds without a dialog.
    QString message() const;
};

// An independent copy of the block with the same ids.
notes::BlockNode copyDesignerBlock(const notes::BlockNode& node);
// Writes the dialog's values into `node` in the order DesignerBlockEdit::of gave them.
void applyDesignerBlockEdit(notes::BlockNode& node, const QStringList& values);

// The designer's working copy of a note's design and the design it started from.
class StudySiteDesignerModel {
public:
    explicit StudySiteDesignerModel(const std::optional<studysite::StudySiteConfig>& config);

    studysite::StudySiteConfig& config() { return m_config; }
    const studysite::StudySiteConfig& config() const { return m_config; }

    // Flow removes the page's entry: only other layouts are kept.
    void setPageLayout(const QString& pageId, studysite::StudySitePageLayout layout);
    void setSpacingScale(double scale);

    void appendWidget(studysite::StudySiteWidget widget)
    {
        m_config.widgets.append(std::move(widget));
    }
    // The index of the interaction equal to `original`, -1 when it is gone.
    int indexOfWidget(const studysite::StudySiteWidget& original) const;
    // Puts `edited` where `original` is; false when it is gone.
    bool replaceWidget(const studysite::StudySiteWidget& original,
                       studysite::StudySiteWidget edited);
    bool removeWidget(const studysite::StudySiteWidget& original);

    // True when the note's stored design is not the one the designer started from or saved last
    // (another editor, such as the assistant, wrote one meanwhile).
    bool changedElsewhere(const std::optional<studysite::StudySiteConfig>& stored) const;
    // `saved` is now what the note holds.
    void markStored(const std::optional<studysite::StudySiteConfig>& saved);
    // The working copy becomes `stored` (the defaults when none).
    void load(const std::optional<studysite::StudySiteConfig>& stored);
    // After a publish: the host refreshed the deck snapshots of `stored`; takes them over.
    void adoptDeckSnapshots(const studysite::StudySiteConfig& stored);

private:
    static studysite::StudySiteConfig copyOf(const std::optional<studysite::StudySiteConfig>& c);
    static Json jsonOf(const std::optional<studysite::StudySiteConfig>& config);

    studysite::StudySiteConfig m_config;
    Json m_baseJson;
};

} // namespace tavora::sites
