#pragma once

// The field panel's tests run on the shared test workbench: the frames and
// tab pages the panel fills, no toolbar and no menus of the shell.

#include "testworkbench.h"

namespace wensi::test {

class FieldTestBench : public TestWorkbench
{
public:
    using TestWorkbench::TestWorkbench;
};

} // namespace wensi::test
