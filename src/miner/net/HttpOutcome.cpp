/*
 * Builds outcomes and answers two questions about them: what a response header holds, and whether
 * a failure is worth another try.
 */
#include "HttpOutcome.h"

#include <utility>

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

bool HttpFailure::isRetryable() const
{
    switch (kind) {
    case Kind::ConnectTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
    case Kind::Connection:
        return true;
    case Kind::InvalidRequest:
    case Kind::ReplyTooLarge:
    case Kind::Stopped:
    case Kind::Other:
        return false;
    }
    // Reached only if kind holds a value outside the enumeration.
    return false;
}

HttpOutcome HttpOutcome::ok(HttpResponse response)
{
    HttpOutcome outcome;
    // Setting the response is what makes isOk() true; fail() leaves it empty.
    outcome.m_response = std::move(response);
    return outcome;
}

HttpOutcome HttpOutcome::fail(HttpFailure::Kind kind, QString text)
{
    HttpOutcome outcome;
    outcome.m_failure = {kind, std::move(text)};
    return outcome;
}
