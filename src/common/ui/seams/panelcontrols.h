#pragma once

class QWidget;

namespace wensi {

// The controls of the panels that the shell lays out or styles, by what the
// shell does with them. Controls of panels not built yet are listed too, so
// that the shell's tables are complete; a role nobody registers is skipped.
enum class PanelControl {
    // Fitted into their frames when the frame is resized by its handles.
    FieldTree,       // 字段树型框, also a region of the transparency menu
    WorksTree,       // 目录树型框, also a region of the transparency menu
    MonitorBox,      // 监控框, also a region of the transparency menu
    ContinuationBox, // 续写框, also a region of the transparency menu
    // Title labels: dragging one moves its panel.
    FieldGroupLabel,   // 字段组名标签
    FieldContentLabel, // 字段内容标签, also kept at the right of its frame
    WorksTitle,        // 字段组名标签3
    MonitorTitle,      // 监控类标签
    ContinuationTitle, // 续写包名标签
    // Kept at a fixed distance from the right edge of the auxiliary panel.
    FieldLibraryList,   // 字段库列表框
    BackupPreview,      // 自动备份浏览框
    AnnotationBox,      // 字段解释编辑框
    CollectionPreview,  // 监控采集预览框
    TemplateOutput,     // 集合模版生成
    WorksList,          // 目录列表框
    QuickReplacementBox // 高速框
};

// Offered by the shell (PanelArranger). A panel registers the controls
// above as it creates them; the shell never looks them up by name. A control
// registered after the shell's first layout takes its place at once, and a
// later registration under the same role replaces the earlier one. Tips are
// Workbench::addTip, added by the panel that owns the control.
class PanelControls
{
public:
    virtual ~PanelControls() = default;

    virtual void registerControl(PanelControl role, QWidget *control) = 0;
};

} // namespace wensi
