#pragma once

#include <QString>

namespace tavora::landing {

// What the animated product mocks show at a loop value t (0..1): pure, so the drawings stay
// free of timing decisions.

inline constexpr char16_t kDictatedSentence[] =
    u"Pressure gradients determine exactly when each cardiac valve opens or closes.";

// The notes editor taking dictation, then giving way to the set page.
struct CaptureFrame {
    bool recording;  // microphone live, caret and "Dictating" pill shown
    int typed;       // characters of the sentence shown
    double handover; // 0: notes editor only, 1: set page only
    QString dictation() const;
};
CaptureFrame captureFrame(double t);

// The set page's reveal at progress p: tile i's opacity (it rises 8 units while fading in)
// and the toast's opacity.
double deckTileReveal(double p, int tile);
double deckToastOpacity(double p);

// The review: card A turns, is graded and leaves; card B comes in.
struct ReviewFrame {
    double flip, pop, exit, enter;
    int cardsDone;
    static constexpr int kCardsTotal = 24;
    bool gradesEnabled;
    bool gradePressed; // "Got it" shows pressed, and the "Next review" chip floats up
    bool cardAShown;
    double cardAFlip, cardAOpacity, cardAShift; // shift: units to the left
    bool cardBShown;
    double cardBOpacity, cardBShift; // shift: units to the right
    double chipRise, chipOpacity;
    double streakFill; // the fifth day's fill
};
ReviewFrame reviewFrame(double t);

// A flip card's turn: its angle in radians and whether its back side shows.
struct FlipPose {
    double angle;
    bool back;
};
FlipPose flipPose(double progress);

// The plan row i's opacity in the priority mock.
double priorityRowReveal(double t, int row);

} // namespace tavora::landing
