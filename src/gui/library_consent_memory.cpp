/*
 * Remembers the user's allow/deny answer for each library file in the user's QSettings, under the
 * group "LibraryConsent". Each key is the SHA-256 hex of the library path, and each value is
 * "<SHA-256 hex of the file's content> yes|no". answer() gives a result only when every library
 * with a non-empty reason has a stored entry whose checksum matches the present content.
 * remember() writes the same answer for each of those libraries. Both walk consent.reasons and
 * consent.canonical as parallel lists by index.
 */
#include "gui/library_consent_memory.h"

#include "grids/library_trust.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QString>

namespace tolvar::gui {

namespace {
constexpr const char* kGroup = "LibraryConsent";
constexpr const char* kYes = "yes";
constexpr const char* kNo = "no";

QSettings userSettings()
{
    return QSettings(QStringLiteral("Tolvar"), QStringLiteral("Tolvar"));
}

// A settings key per library file (paths hold characters keys may not).
QString keyOf(const std::string& path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Sha256).toHex());
}

QString checksumOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
}  // namespace

std::optional<bool> LibraryConsentMemory::answer(const LibraryConsent& consent) const
{
    QSettings settings = userSettings();
    settings.beginGroup(QString::fromLatin1(kGroup));
    // This starts at true, so a consent in which no library has a reason yields true without a
    // stored entry.
    bool allowed = true;
    for (std::size_t i = 0; i < consent.reasons.size(); ++i) {
        if (consent.reasons[i].empty())
            continue;
        // A hex checksum has no spaces, so a well-formed value splits into exactly two parts: the
        // checksum and the answer.
        const QStringList stored = settings.value(keyOf(consent.canonical[i])).toString().split(QLatin1Char(' '));
        if (stored.size() != 2 || stored[0] != checksumOf(consent.canonical[i]))
            return std::nullopt;
        // A "no" makes the result false, but the loop goes on, so a missing or stale entry further
        // on still yields nothing.
        allowed = allowed && stored[1] == QLatin1String(kYes);
    }
    return allowed;
}

void LibraryConsentMemory::remember(const LibraryConsent& consent, bool allowed)
{
    QSettings settings = userSettings();
    settings.beginGroup(QString::fromLatin1(kGroup));
    for (std::size_t i = 0; i < consent.reasons.size(); ++i)
        if (!consent.reasons[i].empty())
            settings.setValue(keyOf(consent.canonical[i]), checksumOf(consent.canonical[i]) + QLatin1Char(' ') +
                                                               QLatin1String(allowed ? kYes : kNo));
}

}  // namespace tolvar::gui
