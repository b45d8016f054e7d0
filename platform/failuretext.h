#pragma once
#include <QString>

#include <exception>

// The one way a failure becomes the operator's message. A busy database
// (another workstation held the write lock past the wait) always reads
// "数据库正忙，<failure>，请稍后再试" (the failure's own closing "！" or "。"
// left out); any other failure reads the operation's
// failure text and, on the next line, the reason in Chinese. Statements and
// the database engine's own (English) texts never reach the operator: our
// own reasons (already Chinese) pass as they are, the engine's are named by
// their kind.
namespace FailureText {

// Whether the failure is a statement that gave up waiting for another
// connection's lock.
bool busy(const std::exception &e);

// The reason of a failure in Chinese words, without any statement.
QString reason(const std::exception &e);

// The operator's message for an operation that failed with `e`. An empty
// `failure` gives the reason alone ("数据库正忙，请稍后再试" when busy).
QString message(const QString &failure, const std::exception &e);

} // namespace FailureText
