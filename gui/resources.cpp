/*
 * Resolves a relative resource name against a list of folders and loads pictures from the result,
 * falling back to a style icon.
 */
#include "resources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace {

QStringList resource_roots()
{
    // The current folder always comes first, so roots is never empty and roots.first() is valid;
    // each other folder is added only when its macro is defined at build time.
    QStringList roots{QDir::currentPath()};
#ifdef VELDRIX_SOURCE_DIR
    roots << QStringLiteral(VELDRIX_SOURCE_DIR);
#endif
#ifdef VELDRIX_DATA_DIR
    roots << QStringLiteral(VELDRIX_DATA_DIR);
#endif
    return roots;
}

} // namespace

QString resource_path(const char* relative)
{
    const QString rel = QString::fromLatin1(relative);
    const QStringList roots = resource_roots();
    for (const QString& root : roots) {
        const QString path = root + QLatin1Char('/') + rel;
        if (QFileInfo::exists(path))
            return path;
    }
    return roots.first() + QLatin1Char('/') + rel;
}

QIcon resource_icon(const char* relative, QStyle::StandardPixmap fallback)
{
    const QPixmap picture(resource_path(relative));
    if (!picture.isNull())
        return QIcon(picture);
    return QApplication::style()->standardIcon(fallback);
}
