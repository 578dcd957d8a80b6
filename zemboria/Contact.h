#pragma once

#include <QString>
#include <QUrl>

// The "mailto:" link of the banner to the contact address, an address as the settings file holds
// it (a leading "mailto:" is taken as part of the link). No address: a new mail without recipient.
inline QUrl ContactLink(QString address) {
    const QString scheme = QStringLiteral("mailto:");
    address = address.trimmed();
    if (address.startsWith(scheme, Qt::CaseInsensitive)) address.remove(0, scheme.size());
    return QUrl(scheme + address);
}
