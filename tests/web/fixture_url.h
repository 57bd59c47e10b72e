// Addresses of the fixture pages beside these tests.
#pragma once

#include <QUrl>
#include <string>

inline std::string FixturePath(const std::string& name) {
    return std::string(ENOTRA_SOURCE_DIR) + "/tests/web/fixtures/" + name;
}

// The file: address a browser reports for a fixture page.
inline std::string Fixture(const std::string& name) {
    return QUrl::fromLocalFile(QString::fromStdString(FixturePath(name))).toString(QUrl::FullyEncoded).toStdString();
}
