#pragma once
// Seams: the places where a lower layer calls a service that a higher layer, or a test, provides.
// Every seam has the same shape:
//   - the service is an interface (a class of virtual calls, installed by pointer, not owned) or a
//     function type;
//   - `Previous SetX(X service)` installs it and returns the service it replaces; null (an empty
//     function) stands for the layer's own default, so installing what a setter returned puts the
//     seam back exactly as it was;
//   - `ScopedX`, an alias of ScopedSeam over that setter, installs for the lifetime of a scope (a
//     test, a fixture) and puts the previous service back when the scope ends.
// Installers nest like the scopes that hold them; each restores what it found. An installed
// interface must outlive its installation. Main thread only.

#include <utility>

namespace platform {

template <auto Setter>
class ScopedSeam;

template <typename Service, Service (*Setter)(Service)>
class ScopedSeam<Setter> {
public:
    explicit ScopedSeam(Service service) : mPrevious(Setter(std::move(service))) {}
    ~ScopedSeam() { Setter(std::move(mPrevious)); }
    ScopedSeam(const ScopedSeam&) = delete; // restores exactly once
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Service mPrevious;
};

} // namespace platform
