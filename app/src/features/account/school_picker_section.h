/*
 * Declares a settings widget that holds a school choice as a listed school, a detected one or
 * typed text, and writes it to the profile through SchoolService. loadProfile() brings in what is
 * stored, typing leads to a delayed search, and the buttons and public methods work on the same
 * private state. The loading, detecting, saving, clearing and searching steps are coroutines, so
 * that state can change between a call and its completion.
 */
#pragma once

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/clock.h"
#include "src/shared/data/school_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavora::account {

// The school part of the settings dialog: search the schools, take one detected from an
// e-mail address, or type one that is not listed; "Clear school" and "Save school" write the
// choice to the profile.
class SchoolPickerSection : public QWidget {
    Q_OBJECT
public:
    // The wait is measured on the injected Clock, so a test can step past it by advancing a fake
    // clock instead of sleeping.
    static constexpr std::chrono::milliseconds kSearchDelay{300};

    // Both services are kept as references and not owned, so they must outlive the section.
    SchoolPickerSection(SchoolService& schools, Clock& clock, QWidget* parent = nullptr);
    ~SchoolPickerSection() override;

    const QString& schoolType() const { return m_schoolType; }
    bool manualEntry() const { return m_manual; }
    bool isSearching() const { return m_searching; }
    bool isSaving() const { return m_saving; }
    // These hand out references to live members: copy the value to compare it before and after a
    // save or a clear.
    const std::optional<School>& selectedSchool() const { return m_selected; }
    const std::optional<School>& detectedSchool() const { return m_detected; }
    const QList<School>& suggestions() const { return m_suggestions; }

    QLineEdit* queryField() const { return m_query; }
    QPushButton* universityButton() const { return m_university; }
    QPushButton* highSchoolButton() const { return m_highSchool; }
    QPushButton* notListedButton() const { return m_notListed; }
    QPushButton* backToSearchButton() const { return m_backToSearch; }
    QPushButton* useDetectedButton() const { return m_useDetected; }
    QWidget* currentSchoolChip() const { return m_currentChip; }
    QWidget* selectedSchoolChip() const { return m_selectedChip; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* saveButton() const { return m_save; }
    QList<QPushButton*> suggestionButtons() const;

    QCoro::Task<> loadProfile();
    // The address is taken by value because a coroutine keeps its own copy across suspensions,
    // while a reference could dangle.
    QCoro::Task<> tryDetectSchool(QString email);
    void selectSchool(const School& school);
    QCoro::Task<> saveSchool();
    QCoro::Task<> clearSchool();
    void setSchoolType(const QString& type);

private:
    void onQueryChanged();
    QCoro::Task<> runSearch(QString query, QString type);
    void refresh();
    void showSnack(const QString& text, std::chrono::milliseconds duration);

    SchoolService& m_schools;
    Clock& m_clock;
    // The type is a plain string that is also stored with the profile; the other value in use is
    // "high_school".
    QString m_schoolType = QStringLiteral("university");
    QList<School> m_suggestions;
    std::optional<School> m_selected;
    std::optional<QString> m_storedTypedName;
    bool m_manual = false;
    bool m_searching = false;
    bool m_saving = false;
    std::optional<UserSchoolProfile> m_profile;
    std::optional<School> m_detected;
    std::optional<Clock::TimerId> m_debounce;

    QWidget* m_currentChip = nullptr;
    QLabel* m_currentName = nullptr;
    QWidget* m_detectedBanner = nullptr;
    QLabel* m_detectedText = nullptr;
    QPushButton* m_useDetected = nullptr;
    QWidget* m_selectedChip = nullptr;
    QLabel* m_selectedName = nullptr;
    QWidget* m_unselected = nullptr;
    QPushButton* m_university = nullptr;
    QPushButton* m_highSchool = nullptr;
    QLineEdit* m_query = nullptr;
    QLabel* m_searchRing = nullptr;
    QWidget* m_suggestionBox = nullptr;
    QPushButton* m_notListed = nullptr;
    QLabel* m_guidance = nullptr;
    QPushButton* m_backToSearch = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace tavora::account
