#pragma once

namespace wensi {

// The export of the field captions (导出字段), offered by the field library:
// fills the import box 导入用编辑框 with the captions of every item of the
// field tree, in tree order, "\r\n" between them. The typing monitor's
// caption search reads them back through ImportBox.
class FieldCaptionExport
{
public:
    virtual ~FieldCaptionExport() = default;

    virtual void exportCaptions() = 0;
};

} // namespace wensi
