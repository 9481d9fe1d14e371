// Writes the GB18030 codec's tables as C++ source: gbktables-gen OUTPUT.
// Run by the build; the program then maps the tables instead of building
// them at every start.
#include "gbktablebuilder.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

template<class T>
void writeArray(QByteArray &out, const char *type, const char *name, const std::vector<T> &values)
{
    out += "extern const ";
    out += type;
    out += ' ';
    out += name;
    out += '[';
    out += QByteArray::number(qulonglong(values.size()));
    out += "] = {";
    for (size_t i = 0; i < values.size(); ++i) {
        out += i % 16 == 0 ? "\n    " : " ";
        out += "0x";
        out += QByteArray::number(qulonglong(values[i]), 16);
        out += ',';
    }
    out += "\n};\n\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const wensi::gbktables::BuiltTables t = wensi::gbktables::buildFromCodec();
    // A codec that maps nothing (no GB18030 in this Qt) would make every
    // byte above 0x7F stray: refuse to build with it.
    if (t.bmpLength[0x4E00] != 2 || t.pair[(0xD2 - 0x81) * wensi::gbktables::kTrailSlots + (0xBB - 0x40)] != 0x4E00) {
        std::fprintf(stderr, "%s: the GB18030 codec does not map 一 to D2 BB\n", argv[0]);
        return 1;
    }
    QByteArray out;
    out.reserve(2 << 20);
    out += "// Written by the build (gbktablegen) from the system's GB18030 codec.\n"
           "#include \"common/plain/gbktables.h\"\n\n"
           "namespace wensi::gbktables {\n\n";
    writeArray(out, "char16_t", "pair", t.pair);
    writeArray(out, "char16_t", "bmpGroup", t.bmpGroup);
    writeArray(out, "std::uint32_t", "bmpBytes", t.bmpBytes);
    writeArray(out, "std::uint8_t", "bmpLength", t.bmpLength);
    out += "extern const bool highPairsAreCharacters = ";
    out += t.highPairsAreCharacters ? "true" : "false";
    out += ";\n\n} // namespace wensi::gbktables\n";
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
