/*
 * Turns a stored exception into text for the user by rethrowing it and letting the first matching
 * handler choose the wording.
 */
#include "common/CaughtError.h"

#include "common/AppError.h"

#include <new>

namespace orvek {

QString CaughtErrorText(const std::exception_ptr &error)
{
    const QString unknown = QStringLiteral("Nieoczekiwany błąd programu.");
    try {
        // The pointer must hold an exception. AppError and bad_alloc are caught before their base,
        // std::exception.
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message().isEmpty() ? unknown : e.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Za mało pamięci, by dokończyć pracę.");
    } catch (const std::exception &e) {
        return QStringLiteral("Nieoczekiwany błąd programu: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return unknown; // not an exception type: nothing more to say of it
    }
}

} // namespace orvek
