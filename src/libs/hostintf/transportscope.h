#pragma once

#include "dllinterface.h"

// Installs a transport for the lifetime of the scope and puts the previous
// one back. The transport is not owned and must outlive the scope.
class TransportScope
{
public:
    explicit TransportScope(IBusinessTransport *transport)
        : m_previous(BusinessTransport())
    {
        SetBusinessTransport(transport);
    }
    ~TransportScope() { SetBusinessTransport(m_previous); }

    TransportScope(const TransportScope &) = delete;
    TransportScope &operator=(const TransportScope &) = delete;

private:
    IBusinessTransport *m_previous; // Not owned.
};
