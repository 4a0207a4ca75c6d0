#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace icon_file {

// The pictures of a Windows icon file (.ico), one for each entry of its
// directory, in the file's order. Elsewhere Qt's own ICO reader decodes them;
// on Windows, whose static Qt leaves that image-format plugin out (the
// programs never read an .ico themselves), the system's icon loader does,
// which is also how Windows shows a program's icon. An empty list with the
// reason in `error` when the file cannot be read.
QList<QImage> Read(const QString& path, QString* error);

}  // namespace icon_file
