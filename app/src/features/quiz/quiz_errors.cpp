/*
 * Rethrows the exception being handled to sort it by type: quiz failures and backend refusals keep
 * their own message, network failures get a fixed sentence, and the rest goes to the shared
 * helper.
 */
#include "quiz_errors.h"

#include <exception>

#include "multiplayer_service.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"

namespace tavora::quiz {

QString quizErrorText()
{
    try {
        // With no exception being handled, this would end the program through std::terminate.
        throw;
    } catch (const QuizError& error) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    } catch (const BackendError& error) {
        if (error.isNetworkError())
            return QStringLiteral("Exception: The server cannot be reached.");
        return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    } catch (...) {
        return rest_requests::caughtErrorText();
    }
}

} // namespace tavora::quiz
