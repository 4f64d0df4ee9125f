/*
 * Maps icon names to characters of an icon font and turns them into text, fonts or ready icons. A
 * name goes through iconCodepoint's binary search, iconText wraps the result in a string, and
 * makeIcon paints that string with the font from iconFont, which first makes sure the family is
 * registered. An unknown name is not an error: it becomes an empty optional, an empty string or a
 * null icon along the way. The only shared state is Qt's font database, which belongs to the
 * process.
 */
#include "src/shared/widgets/icon_font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <string_view>

namespace tavora {

namespace {

constexpr auto kFamily = "Material Icons";
// An absolute path to a system-wide font. If the file is absent, registering it fails and the two
// functions that load it return false.
constexpr auto kFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// One row of the table. The name views string literals, which live as long as the program, so
// nothing is copied or freed. Order is by byte value, where the underscore comes before lower case
// letters: "note", "note_add", "notes". A new row has to follow that rule or the search can miss
// it and its neighbours.
struct IconEntry {
    std::string_view name;
    // The values lie in Unicode's private use area, so the character means nothing in an ordinary
    // text font and has to be drawn with the icon font.
    char32_t codepoint;
};

// Sorted by name (checked by a test) for the binary search.
constexpr std::array kIcons = std::to_array<IconEntry>({
    {"access_time", 0xe192},
    {"account_tree", 0xe97a},
    {"add", 0xe145},
    {"add_a_photo", 0xe439},
    {"add_box", 0xe146},
    {"add_card", 0xeb86},
    {"add_photo_alternate", 0xe43e},
    {"air", 0xefd8},
    {"android", 0xe859},
    {"apps", 0xe5c3},
    {"arrow_back", 0xe5c4},
    {"arrow_downward", 0xe5db},
    {"arrow_drop_down", 0xe5c5},
    {"arrow_forward", 0xe5c8},
    {"arrow_forward_ios", 0xe5e1},
    {"arrow_upward", 0xe5d8},
    {"article", 0xef42},
    {"attach_file", 0xe226},
    {"attachment", 0xe2bc},
    {"audio_file", 0xeb82},
    {"audiotrack", 0xe3a1},
    {"auto_awesome", 0xe65f},
    {"bar_chart", 0xe26b},
    {"block", 0xe14b},
    {"blur_circular", 0xe3a2},
    {"blur_linear", 0xe3a4},
    {"blur_off", 0xe3a3},
    {"blur_on", 0xe3a5},
    {"bolt", 0xea0b},
    {"border_all", 0xe228},
    {"brightness_6", 0xe3ab},
    {"broken_image", 0xe3ad},
    {"brush", 0xe3ae},
    {"bubble_chart", 0xe6dd},
    {"bug_report", 0xe868},
    {"calendar_today", 0xe935},
    {"cancel", 0xe5c9},
    {"candlestick_chart", 0xead4},
    {"category", 0xe574},
    {"chat", 0xe0b7},
    {"chat_bubble", 0xe0ca},
    {"chat_bubble_outline", 0xe0cb},
    {"check", 0xe5ca},
    {"check_circle", 0xe86c},
    {"check_circle_outline", 0xe92d},
    {"checklist", 0xe6b1},
    {"chevron_left", 0xe5cb},
    {"chevron_right", 0xe5cc},
    {"close", 0xe5cd},
    {"cloud", 0xe2bd},
    {"cloud_off", 0xe2c1},
    {"cloud_sync", 0xeb5a},
    {"code", 0xe86f},
    {"content_copy", 0xe14d},
    {"content_paste", 0xe14f},
    {"create_new_folder", 0xe2cc},
    {"crop", 0xe3be},
    {"crop_square", 0xe3c6},
    {"delete", 0xe872},
    {"delete_outline", 0xe92e},
    {"description", 0xe873},
    {"desktop_windows", 0xe30c},
    {"document_scanner", 0xe5fa},
    {"download", 0xf090},
    {"drag_indicator", 0xe945},
    {"drive_file_move", 0xe675},
    {"drive_file_rename_outline", 0xe9a2},
    {"edit", 0xe3c9},
    {"error", 0xe000},
    {"event", 0xe878},
    {"event_available", 0xe614},
    {"expand_less", 0xe5ce},
    {"expand_more", 0xe5cf},
    {"fact_check", 0xf0c5},
    {"fiber_manual_record", 0xe061},
    {"filter_list", 0xe152},
    {"fit_screen", 0xea10},
    {"flag", 0xe153},
    {"flare", 0xe3e4},
    {"flash_on", 0xe3e7},
    {"folder", 0xe2c7},
    {"folder_open", 0xe2c8},
    {"folder_zip", 0xeb2c},
    {"format_align_center", 0xe234},
    {"format_align_justify", 0xe235},
    {"format_align_left", 0xe236},
    {"format_align_right", 0xe237},
    {"format_bold", 0xe238},
    {"format_color_text", 0xe23c},
    {"format_italic", 0xe23f},
    {"format_list_bulleted", 0xe241},
    {"format_list_numbered", 0xe242},
    {"format_quote", 0xe244},
    {"format_underlined", 0xe249},
    {"functions", 0xe24a},
    {"games", 0xe021},
    {"gesture", 0xe155},
    {"gradient", 0xe3e9},
    {"grain", 0xe3ea},
    {"graphic_eq", 0xe1b8},
    {"grid_on", 0xe3ec},
    {"grid_view", 0xe9b0},
    {"group", 0xe7ef},
    {"groups", 0xf233},
    {"headphones", 0xe310},
    {"height", 0xea16},
    {"help", 0xe887},
    {"help_outline", 0xe8fd},
    {"history", 0xe889},
    {"home", 0xe88a},
    {"horizontal_rule", 0xf108},
    {"hourglass_empty", 0xe88b},
    {"hub", 0xe9f4},
    {"image", 0xe3f4},
    {"image_not_supported", 0xf116},
    {"import_contacts", 0xe0e0},
    {"info", 0xe88e},
    {"insert_chart", 0xe24b},
    {"insert_drive_file", 0xe24d},
    {"insert_emoticon", 0xe24e},
    {"insert_page_break", 0xeaca},
    {"insights", 0xf092},
    {"keyboard", 0xe312},
    {"label", 0xe892},
    {"laptop", 0xe31e},
    {"library_books", 0xe02f},
    {"library_music", 0xe030},
    {"lightbulb", 0xe0f0},
    {"link", 0xe157},
    {"list", 0xe896},
    {"local_library", 0xe54b},
    {"lock", 0xe897},
    {"logout", 0xe9ba},
    {"mail", 0xe158},
    {"menu", 0xe5d2},
    {"menu_open", 0xe9bd},
    {"mic", 0xe029},
    {"mic_none", 0xe02a},
    {"more_horiz", 0xe5d3},
    {"more_vert", 0xe5d4},
    {"movie", 0xe02c},
    {"multiline_chart", 0xe6df},
    {"music_note", 0xe405},
    {"music_off", 0xe440},
    {"nature", 0xe406},
    {"nights_stay", 0xea46},
    {"note", 0xe06f},
    {"note_add", 0xe89c},
    {"notes", 0xe26c},
    {"notifications", 0xe7f4},
    {"opacity", 0xe91c},
    {"open_in_full", 0xf1ce},
    {"open_in_new", 0xe89e},
    {"open_with", 0xe89f},
    {"outlined_flag", 0xe16e},
    {"palette", 0xe40a},
    {"park", 0xea63},
    {"pause", 0xe034},
    {"person", 0xe7fd},
    {"phone_iphone", 0xe325},
    {"picture_as_pdf", 0xe415},
    {"picture_in_picture", 0xe8aa},
    {"pie_chart", 0xe6c4},
    {"play_arrow", 0xe037},
    {"play_circle_filled", 0xe038},
    {"play_circle_outline", 0xe039},
    {"playlist_add", 0xe03b},
    {"playlist_add_check", 0xe065},
    {"print", 0xe8ad},
    {"psychology", 0xea4a},
    {"public", 0xe80b},
    {"public_off", 0xf1ca},
    {"push_pin", 0xf10d},
    {"question_mark", 0xeb8b},
    {"quiz", 0xf04c},
    {"radio_button_unchecked", 0xe836},
    {"record_voice_over", 0xe91f},
    {"redo", 0xe15a},
    {"refresh", 0xe5d5},
    {"repeat", 0xe040},
    {"scatter_plot", 0xe268},
    {"schema", 0xe4fd},
    {"school", 0xe80c},
    {"search", 0xe8b6},
    {"select_all", 0xe162},
    {"settings", 0xe8b8},
    {"share", 0xe80d},
    {"show_chart", 0xe6e1},
    {"slideshow", 0xe41b},
    {"sort", 0xe164},
    {"sort_by_alpha", 0xe053},
    {"spa", 0xeb4c},
    {"stacked_line_chart", 0xf22b},
    {"stairs", 0xf1a9},
    {"star", 0xe838},
    {"sticky_note_2", 0xf1fc},
    {"stop", 0xe047},
    {"style", 0xe41d},
    {"subject", 0xe8d2},
    {"swap_vert", 0xe8d5},
    {"sync", 0xe627},
    {"table_chart", 0xe265},
    {"table_view", 0xf1be},
    {"task_alt", 0xe2e6},
    {"terminal", 0xeb8e},
    {"text_fields", 0xe262},
    {"thunderstorm", 0xebdb},
    {"timeline", 0xe922},
    {"timer", 0xe425},
    {"title", 0xe264},
    {"today", 0xe8df},
    {"touch_app", 0xe913},
    {"train", 0xe570},
    {"translate", 0xe8e2},
    {"travel_explore", 0xe2db},
    {"tune", 0xe429},
    {"undo", 0xe166},
    {"upload", 0xf09b},
    {"upload_file", 0xe9fc},
    {"view_agenda", 0xe8e9},
    {"view_list", 0xe8ef},
    {"view_module", 0xe8f0},
    {"view_sidebar", 0xf114},
    {"visibility", 0xe8f4},
    {"visibility_off", 0xe8f5},
    {"volume_up", 0xe050},
    {"warning", 0xe002},
    {"water", 0xf084},
    {"water_drop", 0xe798},
    {"waves", 0xe176},
    {"wb_incandescent", 0xe42e},
    {"whatshot", 0xe80e},
    {"workspace_premium", 0xe7af},
    {"zoom_in", 0xe8ff},
    {"zoom_out", 0xe900},
});

} // namespace

std::optional<char32_t> iconCodepoint(QStringView name)
{
    // The view below points into this array, so it has to stay a named local. Characters outside
    // Latin-1 turn into a question mark, which no table name contains, so such names are simply
    // not found.
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), static_cast<size_t>(key.size()));
    const auto it =
        std::lower_bound(kIcons.begin(), kIcons.end(), wanted,
                         [](const IconEntry& e, std::string_view n) { return e.name < n; });
    // The search gives the first name not less than the wanted one, which need not be a match:
    // "men" lands on "menu" and is turned down by the comparison. A name after the last row gives
    // end(), which has to be tested before it is dereferenced.
    if (it == kIcons.end() || it->name != wanted)
        return std::nullopt;
    return it->codepoint;
}

// Returns an empty string for an unknown name, so a label shows nothing and makeIcon can tell that
// there is no glyph.
QString iconText(QStringView name)
{
    const auto cp = iconCodepoint(name);
    if (!cp)
        return {};
    const char32_t ucs4[] = {*cp};
    // The array has no terminating zero, so the length of 1 has to be given.
    return QString::fromUcs4(ucs4, 1);
}

// Builds a new list on each call, in table order.
QStringList iconNames()
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(kIcons.size()));
    for (const auto& e : kIcons)
        names.append(QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size())));
    return names;
}

// Returns whether the family can be used. Once it is registered, calls stop at the lookup; after a
// failed load the next call tries the file again.
bool ensureIconFont()
{
    // Qt keeps the font database per process; adding the file twice would register a second
    // copy, so look first.
    const QString family = QString::fromLatin1(kFamily);
    if (QFontDatabase::families().contains(family))
        return true;
    return QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile)) >= 0;
}

// Registers the file even when the family is already known, which ensureIconFont would not do.
// Each call adds it again, so one call early on is enough.
bool preferIconFontFile()
{
    // The fonts registered last win within a family, and the desktop's are registered when the
    // database fills.
    QFontDatabase::families();
    return QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile)) >= 0;
}

// The result of the load is not passed on: without the family a QFont still comes back, and Qt
// picks a substitute when drawing.
QFont iconFont(int pixelSize)
{
    ensureIconFont();
    QFont f(QString::fromLatin1(kFamily));
    f.setPixelSize(pixelSize);
    // Without merging, Qt does not borrow a missing glyph from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

// Paints the glyph once in the given colour, so the icon doesn't follow later theme changes; the
// caller has to make a new one.
QIcon makeIcon(QStringView name, const QColor& color, int size)
{
    const QString glyph = iconText(name);
    if (glyph.isEmpty())
        return {};
    // The application's ratio is the highest among its screens, so the icon has enough pixels for
    // the sharpest of them.
    const qreal dpr = qApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    // With a ratio of 2, a size of 24 gives a pixmap of 48 by 48 pixels. Setting the ratio before
    // the painter starts lets the drawing below go on in the 24 logical units.
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, so it has to be cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(size));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    // The painter would otherwise still be active on the pixmap when the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

} // namespace tavora
