#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tavora::backend {

// A request or a result the AI function cannot serve. The App shows its own texts for every
// failure, so it is answered as {"error": message} with `status`, which is never a 5xx.
class AiFailure : public std::runtime_error {
public:
    explicit AiFailure(const QString& message, int status = 200)
        : std::runtime_error(message.toStdString()), m_status(status)
    {
    }
    int status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_status;
};

// The model answered, but not in a form the action can use.
inline AiFailure unusableAnswer()
{
    return AiFailure(QStringLiteral("The AI model's answer could not be used"));
}

// Reading the fields of a request; a field of the wrong type is a 400.
QString textField(const QJsonObject& object, const QString& key, bool required = true);
QJsonArray arrayField(const QJsonObject& object, const QString& key);
// The texts of an array field; entries that are not texts are a 400.
QStringList textsField(const QJsonObject& object, const QString& key);

// Lower case, without accents, punctuation or repeated blanks: what two people typing the same
// answer would agree on.
QString normalisedText(const QString& text);
// How alike two texts are, from 0 to 1, by the edit distance of their normalised forms.
double textSimilarity(const QString& a, const QString& b);

} // namespace tavora::backend
