/*
 * Draws a mock app window for a moment `t`: a notes editor taking dictation, which hands over to a
 * page of study cards. paintCaptureWindow reads the handover from captureFrame and cross-fades
 * notesEditor and deckTab, which lay themselves out in a fixed space of 760 by 430 and leave any
 * scaling to the caller's painter. Nothing is kept between calls, so the timeline can be painted
 * at any moment, in any order.
 */
#include <QLinearGradient>
#include <QPainterPath>
#include <array>

#include "landing_mocks.h"
#include "mock_paint.h"
#include "mock_timelines.h"

namespace tavora::landing {

using namespace mock;

namespace {

// Draws a tool as a 26 px disc around `centre`. Recording wins over the other arguments: `name`
// and `accent` are then ignored in favour of the red microphone.
void roundTool(QPainter& p, QPointF centre, const char* name, bool recording, bool accent)
{
    const QRectF r(centre.x() - 13, centre.y() - 13, 26, 26);
    if (recording) {
        roundRect(p, r, kRecordPill, 13);
        icon(p, r, "mic", 15, kRecordRed);
        return;
    }
    roundRect(p, r, accent ? tint(kPurple, 0.12) : kToolButton, 13);
    icon(p, r, name, 15, accent ? kPurple : kGrey);
}

// Only the left and top of `r` are used; the icons decide the width. Each takes 25 px, a 22 px
// cell and a gap of 3, so four icons centre the label over 100 px. A group with more icons needs
// its neighbours moved by hand in notesToolbar.
void toolGroup(QPainter& p, const QRectF& r, const QString& label,
               std::initializer_list<const char*> icons)
{
    double x = r.left();
    for (const char* name : icons) {
        const QRectF cell(x, r.top() + 10, 22, 22);
        roundRect(p, cell, kToolCell, 5);
        icon(p, cell, name, 14, kNavy);
        x += 25;
    }
    text(p, QRectF(r.left(), r.top() + 36, x - r.left(), 14), label, 8.5, kGrey, QFont::Medium,
         Qt::AlignHCenter | Qt::AlignVCenter);
}

void notesToolbar(QPainter& p, bool recording)
{
    roundRect(p, QRectF(0, 0, 760, 74), kToolbar, 0);
    p.fillRect(QRectF(0, 73, 760, 1), kHairline);
    icon(p, QRectF(6, 10, 22, 22), "chevron_left", 20, kNavy);
    icon(p, QRectF(28, 10, 22, 22), "description", 17, kBlue);
    text(p, QRectF(54, 8, 150, 14), QStringLiteral("Mirel' Notes"), 11, kNavy, QFont::Bold);
    text(p, QRectF(54, 22, 150, 12), QStringLiteral("Cardiac Cycle — Study Notes"), 8.5, kGrey);
    // The loop knows tools by position: 5 is the microphone, 1 and 6 are accented. Reordering the
    // list means changing those indices.
    const std::array tools{"grid_view",           "help",     "undo", "redo", "flash_on", "mic",
                           "fiber_manual_record", "open_with"};
    for (int i = 0; i < int(tools.size()); ++i) {
        // Centres run from 22 to 232 in steps of 30, so the last disc ends at 245, short of the
        // first group at 270.
        const QPointF c(22 + i * 30, 54);
        const bool mic = i == 5;
        roundTool(p, c, mic && !recording ? "mic_none" : tools[i], mic && recording,
                  i == 1 || i == 6);
    }
    toolGroup(p, QRectF(270, 14, 110, 60), QStringLiteral("Insert"),
              {"note_add", "account_tree", "hub", "format_list_bulleted"});
    toolGroup(p, QRectF(400, 14, 60, 60), QStringLiteral("Text"), {"title", "format_align_left"});
    toolGroup(p, QRectF(480, 14, 30, 60), QStringLiteral("File"), {"share"});
    toolGroup(p, QRectF(530, 14, 60, 60), QStringLiteral("Panels"), {"view_sidebar", "tune"});
}

// The height is fixed at three rows of 27, 81 in all, whatever the height of `r`; the caller
// advances by 90 to clear it.
void notesTable(QPainter& p, const QRectF& r)
{
    const std::array<std::array<const char*, 4>, 3> rows{{
        {"Phase", "Valves", "Pressure", "Volume"},
        {"Filling", "AV open", "Low", "Rises"},
        {"Contraction", "All closed", "Rises", "Constant"},
    }};
    const double cw = r.width() / 4;
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 27), kTableHeader);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            text(p, QRectF(r.left() + col * cw + 6, r.top() + row * 27, cw - 8, 27),
                 QString::fromUtf8(rows[row][col]), 9, kNavy,
                 row == 0 ? QFont::Bold : QFont::Normal);
    // The rules change the painter's pen and brush, so both are put back for whatever is drawn
    // next.
    p.save();
    p.setPen(QPen(kTableRule, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 81));
    for (int row = 1; row < 3; ++row)
        p.drawLine(QPointF(r.left(), r.top() + row * 27), QPointF(r.right(), r.top() + row * 27));
    for (int col = 1; col < 4; ++col)
        p.drawLine(QPointF(r.left() + col * cw, r.top()),
                   QPointF(r.left() + col * cw, r.top() + 81));
    p.restore();
}

// Paints the backdrop first, then the toolbar, the page with its text, and last the floating
// buttons and the recording pill, so that later parts lie over earlier ones. One captureFrame
// drives the toolbar's microphone, the dictated text and the pill, which therefore switch
// together.
void notesEditor(QPainter& p, double t)
{
    const CaptureFrame frame = captureFrame(t);
    QLinearGradient backdrop(0, 0, 0, 430);
    backdrop.setColorAt(0, kNotesBackdropTop);
    backdrop.setColorAt(1, kNotesBackdropBottom);
    p.fillRect(QRectF(0, 0, 760, 430), backdrop);
    notesToolbar(p, frame.recording);

    // This comes to 634 by 334 at (104, 86): 12 below the toolbar, 10 above the bottom, with a
    // strip on the left for the floating buttons.
    const QRectF page(104, 74 + 12, 760 - 104 - 22, 430 - 74 - 12 - 10);
    roundRect(p, page, kPaper, 10, kHairline);
    const double x = page.left() + 22;
    const double w = page.width() - 44;
    // A cursor down the page, moved by hand after each block: title at 100, callout 130, heading
    // 164, paragraph 182, table 212, dictation 302. Making a block taller means raising the step
    // after it.
    double y = page.top() + 14;
    text(p, QRectF(x, y, w, 24), QStringLiteral("The Cardiac Cycle"), 17, kNavy, QFont::Bold);
    y += 30;
    roundRect(p, QRectF(x, y, w, 26), kCallout, 5);
    p.fillRect(QRectF(x, y, 3, 26), kPurple);
    text(p, QRectF(x + 10, y, w - 14, 26),
         QStringLiteral("🔑 Valve movement is passive: pressure changes drive every transition."),
         9.5, kNavy, QFont::Normal, Qt::AlignLeft | Qt::AlignVCenter, 2);
    y += 34;
    text(p, QRectF(x, y, w, 16), QStringLiteral("Ventricular systole"), 11.5, kNavy,
         QFont::DemiBold);
    y += 18;
    text(p, QRectF(x, y, w, 28),
         QStringLiteral(
             "During isovolumetric contraction, all valves are closed. Ventricular volume "
             "stays constant while pressure rises."),
         9, kGrey, QFont::Normal, Qt::AlignLeft | Qt::AlignTop, 2);
    y += 30;
    notesTable(p, QRectF(x, y, w, 81));
    y += 90;
    // The dictation line: red microphone while recording, a green check once done.
    icon(p, QRectF(x, y, 18, 18), frame.recording ? "mic" : "check_circle", 15,
         frame.recording ? kRecordRed : kGreen);
    // The bar stands in for a text cursor; as part of the string it follows the last dictated
    // character, also onto a second line.
    text(p, QRectF(x + 24, y, w - 24, 36),
         frame.dictation() + (frame.recording ? QStringLiteral("|") : QString()), 10, kNavy,
         QFont::Medium, Qt::AlignLeft | Qt::AlignTop, 2);

    // The null entry marks the button drawn as the letter Σ instead of an icon, so it must be
    // tested before the name is used.
    const std::array<const char*, 4> floating{"chat_bubble_outline", nullptr, "gesture", "edit"};
    for (int i = 0; i < 4; ++i) {
        // Stacked upwards from the bottom, 36 px discs with gaps of 6: the last sits at y 380 and
        // the first at 254.
        const QRectF r(14, 430 - 14 - 36 - (3 - i) * 42, 36, 36);
        window(p, r, kPaper, 18);
        if (floating[i])
            icon(p, r, floating[i], 17, kNavy);
        else
            text(p, r, QStringLiteral("Σ"), 16, kNavy, QFont::Bold, Qt::AlignCenter);
    }
    if (frame.recording) {
        const QRectF pill(232, 430 - 18 - 26, 200, 26);
        roundRect(p, pill, kRecordPill, 13);
        icon(p, QRectF(pill.left() + 8, pill.top() + 4, 18, 18), "mic", 14, kRecordRed);
        text(p, pill.adjusted(30, 0, -8, 0), QStringLiteral("Dictating into this note…"), 10,
             kRecordRed, QFont::DemiBold);
    }
}

// The text of one card, as UTF-8 literals. The status is also the key by which deckTile picks its
// colours, so its spelling matters.
struct Tile {
    const char* status;
    const char* question;
    const char* answer;
};

// A status other than the two compared below gets the amber look, which is how "Learning" is
// drawn. The question hangs from the top of the tile and the answer from its bottom, so a change
// of height only alters the space between them.
void deckTile(QPainter& p, const QRectF& r, const Tile& tile)
{
    const QString status = QString::fromUtf8(tile.status);
    QColor colour = kTileAmber;
    QColor fill = kTileAmberFill;
    if (status == u"Struggling") {
        colour = kTileRose;
        fill = kTileRoseFill;
    } else if (status == u"Mastered") {
        colour = kTileGreen;
        fill = kTileGreenFill;
    }
    roundRect(p, r, fill, 12, kFrostedWhite);
    const QFontMetricsF metrics(font(8.5, QFont::Bold));
    // As wide as the status in its own font plus 14, which leaves 7 px on either side of the
    // centred text.
    const QRectF badge(r.left() + 10, r.top() + 9, metrics.horizontalAdvance(status) + 14, 17);
    roundRect(p, badge, tint(colour, 0.12), 8.5);
    text(p, badge, status, 8.5, colour, QFont::Bold, Qt::AlignCenter);
    icon(p, QRectF(r.right() - 26, r.top() + 7, 18, 18), "settings", 12, kGrey);
    text(p, QRectF(r.left() + 10, r.top() + 32, r.width() - 20, 34),
         QString::fromUtf8(tile.question), 11, kNavy, QFont::Bold, Qt::AlignLeft | Qt::AlignTop, 2);
    text(p, QRectF(r.left() + 10, r.bottom() - 38, r.width() - 20, 30),
         QString::fromUtf8(tile.answer), 9.5, kGrey, QFont::Normal, Qt::AlignLeft | Qt::AlignBottom,
         2);
}

// Paints the header, chips and view toggle in full at once; `reveal` only drives the tiles and the
// toast. The caller's fade covers the whole page on top of that.
void deckTab(QPainter& p, double reveal)
{
    QLinearGradient backdrop(0, 0, 760, 430);
    backdrop.setColorAt(0, kSetBackdropTop);
    backdrop.setColorAt(1, kSetBackdropBottom);
    p.fillRect(QRectF(0, 0, 760, 430), backdrop);
    icon(p, QRectF(14, 17, 22, 22), "arrow_back", 18, kNavy);
    text(p, QRectF(44, 0, 300, 56), QStringLiteral("Cardiac Cycle — notes"), 16, kNavy,
         QFont::Bold);
    text(p, QRectF(760 - 126, 17, 22, 22), QStringLiteral("🫀"), 14, kNavy, QFont::Normal,
         Qt::AlignCenter);
    const std::array headerIcons{"chat_bubble_outline", "upload", "note_add"};
    for (int i = 0; i < 3; ++i)
        icon(p, QRectF(760 - 98 + i * 28, 17, 22, 22), headerIcons[i], 17, kNavy);

    const std::array<std::pair<const char*, const char*>, 5> chips{
        {{"bar_chart", "See analytics"},
         {"share", "Share set"},
         {"school", "Learn set"},
         {"auto_awesome", "AI +"},
         {"content_copy", "Find duplicates"}}};
    double x = 16;
    for (const auto& [name, label] : chips) {
        const QString l = QString::fromUtf8(label);
        // The 36 covers 26 before the label for the icon, 6 after it and 4 to spare. Measuring the
        // label lets each chip start 8 px after the one before, whatever its text.
        const double w = QFontMetricsF(font(10, QFont::DemiBold)).horizontalAdvance(l) + 36;
        const QRectF chip(x, 60, w, 28);
        roundRect(p, chip, kFrostedWhite, 14, kChipEdge);
        icon(p, QRectF(chip.left() + 6, chip.top() + 5, 18, 18), name, 13, kBlue);
        text(p, chip.adjusted(26, 0, -6, 0), l, 10, kNavy, QFont::DemiBold);
        x += w + 8;
    }
    const QRectF toggle(760 - 16 - 96, 60, 96, 28);
    roundRect(p, toggle, kFrostedWhite, 14, kChipEdge);
    roundRect(p, QRectF(toggle.left() + 3, toggle.top() + 3, 30, 22), kBlue, 11);
    icon(p, QRectF(toggle.left() + 3, toggle.top() + 3, 30, 22), "grid_view", 14, kOnAccent);
    icon(p, QRectF(toggle.left() + 34, toggle.top() + 3, 30, 22), "view_module", 14, kGrey);
    icon(p, QRectF(toggle.left() + 64, toggle.top() + 3, 30, 22), "view_list", 14, kGrey);

    const std::array<Tile, 6> tiles{{
        {"Struggling", "Why does ventricular pressure rise?", "Both valve sets are closed."},
        {"Learning", "What produces the first heart sound?", "Closure of the AV valves."},
        {"Struggling", "When do semilunar valves open?", "When ventricular pressure is higher."},
        {"Mastered", "What determines stroke volume?", "Preload, contractility and afterload."},
        {"Learning", "What is ejection fraction?", "Stroke volume divided by EDV."},
        {"Mastered", "What happens during relaxation?", "Pressure falls at constant volume."},
    }};
    const double gap = 10;
    // Three columns between margins of 16 give tiles 236 wide and about 159.5 high. The second row
    // then ends near 428.9, just inside the 430 of the window, so a larger gap or a lower start
    // would cut it off.
    const double tw = (760 - 32 - 2 * gap) / 3;
    const double th = tw / 1.48;
    for (int i = 0; i < 6; ++i) {
        // Each tile has its own progress, taken from its index. At 0.25 it is painted at a quarter
        // of the opacity and 6 px below its place, and it settles as the value reaches 1.
        const double q = deckTileReveal(reveal, i);
        if (q <= 0)
            continue;
        p.save();
        p.setOpacity(p.opacity() * q);
        p.translate(0, 8 * (1 - q));
        // The index fills rows from the left: tile 4 falls in column 1 of row 1, at x 16 + 246 =
        // 262.
        deckTile(p, QRectF(16 + (i % 3) * (tw + gap), 100 + (i / 3) * (th + gap), tw, th),
                 tiles[i]);
        p.restore();
    }
    const double toast = deckToastOpacity(reveal);
    if (toast > 0) {
        p.save();
        p.setOpacity(p.opacity() * toast);
        // Leaves 220 on both sides, so the toast is centred; it is painted after the tiles because
        // it overlaps the lower row.
        const QRectF r(220, 430 - 13 - 28, 760 - 440, 28);
        roundRect(p, r, kToast, 14);
        text(p, r, QStringLiteral("12 cards added to “Cardiac Cycle — notes”"), 10, kOnAccent,
             QFont::DemiBold, Qt::AlignCenter);
        p.restore();
    }
}

} // namespace

// Expects the painter's origin at the window's top left and gives the painter back as it was.
// Before the handover only the editor is painted and after it only the deck, so the two pages cost
// a double paint just while they cross.
void paintCaptureWindow(QPainter& p, double t)
{
    const double x = captureFrame(t).handover;
    p.save();
    QPainterPath clip;
    // The pages fill plain rectangles, so this clip is what rounds the window's corners.
    clip.addRoundedRect(QRectF(QPointF(0, 0), kCaptureWindowSize), 22, 22);
    p.setClipPath(clip);
    p.setRenderHint(QPainter::Antialiasing);
    if (x < 1) {
        p.save();
        // At a handover of 0.25 the editor has 75 % opacity and sits 7 px to the left, while the
        // deck has 25 % and is still 25.5 px to the right of its place.
        p.setOpacity(p.opacity() * (1 - x));
        p.translate(-28 * x, 0);
        notesEditor(p, t);
        p.restore();
    }
    if (x > 0) {
        p.save();
        p.setOpacity(p.opacity() * x);
        p.translate(34 * (1 - x), 0);
        // The handover doubles as the deck's reveal, so its tiles appear while the page itself
        // slides in.
        deckTab(p, x);
        p.restore();
    }
    p.restore();
}

} // namespace tavora::landing
