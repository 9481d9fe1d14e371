#pragma once

namespace wensi {

// The barrier 屏障框 that lies behind the editor on the backdrop window,
// offered by the shell, which places it. The barrier check box 屏障选择框
// of the appearance tools shows whether it is on: the box starts from
// barrierOn() (on from the start-up) and turns it on and off.
class Barrier
{
public:
    virtual ~Barrier() = default;

    virtual bool barrierOn() const = 0;
    // On: shown and fitted behind the editor; off: hidden.
    virtual void setBarrierOn(bool on) = 0;
};

} // namespace wensi
