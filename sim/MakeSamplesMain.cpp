// velmora-make-samples: writes a sample firmware image and a sample mode
// file that the simulated adapter takes, for trying an upload and a repair.

#include "AdapterProfile.h"
#include "SampleFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// 64 KiB of pages after the header: whole pages for every page size from 64 to 1024.
constexpr qsizetype kSamplePageDataBytes = 64 * 1024;

bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    std::fprintf(stderr, "velmora-make-samples: cannot write %s: %s\n", QFile::encodeName(path).constData(),
                 file.errorString().toLocal8Bit().constData());
    return false;
}

void printUsage(std::FILE* to)
{
    std::fprintf(to, "usage: velmora-make-samples [--] DIRECTORY\n"
                     "  writes velmora-sample.rfw, a firmware image with 64 KiB of pages, and\n"
                     "  velmora-sample.rcm, an 80-byte mode file, into DIRECTORY (made if missing)\n");
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        printUsage(stdout);
        return 0;
    }
    // Whatever starts with "-" is an option, never a folder to fill, unless it follows "--".
    const int first = option == "--" ? 2 : 1;
    if (first == 1 && option.startsWith('-')) {
        std::fprintf(stderr, "velmora-make-samples: unknown option '%s'\n", option.constData());
        printUsage(stderr);
        return 2;
    }
    if (argc != first + 1) {
        printUsage(stderr);
        return 2;
    }
    const QDir directory(QFile::decodeName(argv[first]));
    if (!directory.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "velmora-make-samples: cannot create %s\n", argv[first]);
        return 1;
    }
    const bool written = write(directory.filePath(QStringLiteral("velmora-sample.rfw")),
                               sim::sampleFirmwareImage(kSamplePageDataBytes))
                         && write(directory.filePath(QStringLiteral("velmora-sample.rcm")),
                                  sim::modeFile("C3", "Track day"));
    return written ? 0 : 1;
}
