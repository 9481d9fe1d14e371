#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds come from the bundled data tree (data/tree, UTF-8 sources laid out
as GBK with CRLF line ends, as the build does) and from the cases the tests
keep at hand. Run it again after changing the data tree; the seeds are
committed."""

import io
import os
import struct
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TREE = os.path.join(ROOT, "data", "tree")
OUT = os.path.join(ROOT, "fuzz", "corpus")


def g(text):
    return text.encode("gb18030")


def tree_file(rel):
    """A text file of the data tree as the run directory holds it."""
    with open(os.path.join(TREE, rel), encoding="utf-8") as f:
        text = f.read()
    return g(text.replace("\r\n", "\n").replace("\n", "\r\n"))


def data_path(rel):
    return g("\\" + rel.replace("/", "\\"))


def file_part(rel, content):
    return data_path(rel) + b"\n" + content


def write(target, name, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pack_files(pack):
    base = os.path.join("moban", "m", pack)
    files = []
    for folder, _, names in os.walk(os.path.join(TREE, base)):
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(folder, name), TREE)
            files.append(rel)
    return sorted(files)


def record(caption, depth, image=0, selected=0, value=0, flags=0):
    return g(caption) + b"\0" + struct.pack("<iiiIi", image, selected, value, flags, depth)


def main():
    # The codec: the cases of the GBK text section, a search, four-byte
    # characters, stray bytes and the escapes' own groups.
    write("gbk", "plain", g("天下无双") + b"\r\n" + b"abc")
    write("gbk", "trail-bytes", b"\x81\x5c\x81\x40\x81\x7c\x81\x5b" + g("乗|[@"))
    write("gbk", "four-byte", g("😀𠀀") + b"\x84\x31\xa4\x39\x90\x30\x81\x30\xe3\x32\x9a\x35")
    write("gbk", "stray", b"\xcc\xec\xff\xcf\xc2\x84\x31\xa5\x30\xd8\x38\xa4\x32\x80\xfe")
    write("gbk", "search", b"\xb0\xb5\0\xb5\xb0\xb5\xa3\xb0\xb5")

    # Settings files: content, section, key, value.
    config = tree_file("配置.ini")
    write("ini", "config", config + b"\0" + g("界面") + b"\0" + g("资料路径") + b"\0" + g("内置"))
    write("ini", "pack-table", tree_file("moban/m/示例武侠/pei.p") + b"\0" + g("设定") + b"\0" + b"3" + b"\0" + g("心情"))
    write("ini", "odd-lines", b"[a]\nk = v \r\n[ A ]\r\nK=w\r\n=x\r\n[b\r\nkey\r\n\x81]\r\n" + b"\0a\0k\0" + g("值"))

    # Tree content: two roots with a child, a gap and a cut record.
    two = record("甲", 1, flags=2) + record("乙", 2, 1, 2, 3, 1 | 0x30000000) + record("丙", 1)
    write("treecontent", "two-roots", two)
    write("treecontent", "gap-and-cut", record("A", 1) + record("B", 3) + record("C", 2) + record("D", 0) + b"E\0\1\2")
    write("treecontent", "long-caption", record("长" * 300, 1, -1, -7, 2**31 - 1, 0xffffffff))

    # Tags: a settings byte, the text, then files.
    tihuan = ["tihuan/m/" + n for n in sorted(os.listdir(os.path.join(TREE, "tihuan", "m"))) if n.endswith(".m")]
    text = g("&天气-&里，&人名-&&神态-&地站着。&12-30-&&n-&&k-&&zmx-&&z地名-&#时节-#")
    files = [file_part(rel, tree_file(rel)) for rel in tihuan]
    files.append(file_part("moban/data/m/x/&zmx-&.bd", tree_file("moban/data/m/x/&zmx-&.bd")))
    files.append(file_part("moban/m/P/fen/#时节-#.m", tree_file("moban/m/示例武侠/fen/#时节-#.m")))
    write("tags", "bundled", b"\x05" + b"\0".join([text] + files))
    write("tags", "self-reference", b"\x10" + b"\0".join([
        g("&甲-&&甲-&#乙-#"),
        file_part("tihuan/m/&甲-&.m", g("[&甲-&]\r\ns=2\r\n1=&甲-&&甲-&\r\n2=\r\n")),
        file_part("moban/m/P/fen/#乙-#.m", g("[#乙-#]\r\ns=1\r\n1=#乙-##乙-#\r\n"))]))

    # The scrambler: key, then bytes.
    write("scrambler", "library", g("天地玄黄") + b"\0" + b"\x10\x20\x30\x40\x01\x02\x03\x04" + g("一二三四五六"))
    write("scrambler", "short", b"k\0" + b"12345678")

    # Swap tables: table, then text.
    write("swaptable", "swap-two", g("张三|＃\r\n李四|张三\r\n＃|李四\r\n注释\r\n") + b"\0" + g("张三见了李四。"))
    write("swaptable", "trail-bar", b"\x81\x7c|x\n|y\r\na|b|c\r\n" + g("甲|甲甲") + b"\0" + b"\x81\x7c" + g("甲乙"))

    # Quick replacement: rules, chapter, then library files.
    libraries = [n for n in sorted(os.listdir(os.path.join(TREE, "tihuan"))) if n.endswith(".h")]
    files = [file_part("tihuan/" + n, tree_file("tihuan/" + n)) for n in libraries]
    files += [file_part(rel, tree_file(rel)) for rel in tihuan]
    rules = g("【走】|[走]\r\n他|她\r\n(笑)+|[笑]\r\n[走]\r\n坏|[不存在]\r\n(|x")
    write("quicklibrary", "bundled", b"\0".join([rules, g("他【走】了，笑笑。")] + files))

    # Cloud replies: caption (or key), then reply.
    write("cloudreplies", "account-list", b"\0" + g("1::字段一::说明\r\n2::对换二\r\n::\r\n"))
    write("cloudreplies", "catalogue", b"\0" + g("0001mo001武侠模板\r\n0002mo002\r\n01\r\n"))
    write("cloudreplies", "annotation", g("他们") + b"\0" + g("tamen::他们::一些人\r\nx他们::说明\r\n他们\r\n"))
    write("cloudreplies", "continuation", b"ta\0" + g("ta::他来了\r\ntade::他的书abc\r\n-\r\n..\r\n"))
    write("cloudreplies", "error-page", b"\0<html>")

    # Template packs as archives: the bundled pack, and one with every
    # entry that must not be written.
    # Names as a Windows archiver stores them: GBK bytes, no UTF-8 flag.
    zipfile.ZipInfo._encodeFilenameFlags = lambda info: (info.filename.encode("cp437"), info.flag_bits)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for rel in pack_files("示例武侠"):
            inner = os.path.relpath(rel, os.path.join("moban", "m", "示例武侠"))
            z.writestr(inner.encode("gb18030").decode("cp437"), tree_file(rel))
    write("unzip", "bundled-pack", buf.getvalue())
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        z.writestr("../up.txt", b"x")
        z.writestr("/abs.txt", b"x")
        z.writestr("C:x.txt", b"x")
        z.writestr("a\\..\\..\\b.txt", b"x")
        link = zipfile.ZipInfo("link")
        link.create_system = 3
        link.external_attr = (0o120777 << 16)
        z.writestr(link, b"/etc/passwd")
        z.writestr("dir/", b"")
        z.writestr("dir/ok.txt", b"ok")
        z.writestr("dir", b"file over folder")
    write("unzip", "hostile-names", buf.getvalue())

    # A generation run: settings byte, template, the pack's files.
    base = os.path.join("moban", "m", "示例武侠")
    files = []
    for rel in pack_files("示例武侠"):
        inner = os.path.relpath(rel, base)
        if inner.endswith(".txt") and os.sep not in inner:
            continue
        files.append(file_part(os.path.join("moban", "m", "P", inner), tree_file(rel)))
    write("template", "bundled-pack", b"\x00" + b"\0".join([tree_file(os.path.join(base, "客栈相遇.txt"))] + files))
    write("template", "night", b"\x0b" + b"\0".join([tree_file(os.path.join(base, "夜行.txt"))] + files))
    write("template", "variables", b"\x08" + b"\0".join([
        g("@02甲-@@02甲-@%02%1=1-%%02%2=1-%@00增-@%00%1=1-%@数Math.max(1,2)-@%数%1=1-%@0因变-@@0代变-@《01》b-》"),
        file_part("moban/m/P/cause/@02甲-@.m", g("[@02甲-@]\r\ns=2\r\n1=x\r\n2=《01》b-》\r\n")),
        file_part("moban/m/P/kuai/《01》b-》.txt", g("块《01》b-》")),
        file_part("moban/m/P/results/%02%x=1-%.m", g("[%02%x=1-%]\r\ns=1\r\n1=y\r\n"))]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
