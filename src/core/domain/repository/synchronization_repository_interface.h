#pragma once

#include "core/domain/model/synchronization.h"
#include "core/domain/repository/repository_interface.h"

namespace quorvel {

// A download-cursor store: findOne, insert and update.
class SynchronizationRepositoryInterface : public RepositoryInterface<Synchronization> {
public:
    // Stores the cursor unless the store's rule keeps the stored one; returns the cursor given either way.
    virtual QCoro::Task<Synchronization> update(Synchronization cursor) = 0;
};

// One interface per resource, so each store is looked up by its own type.
class SynchronizationTicketInterface : public SynchronizationRepositoryInterface {};
class SynchronizationBarcodeAuditInterface : public SynchronizationRepositoryInterface {};
class SynchronizationZoneEventInterface : public SynchronizationRepositoryInterface {};
class SynchronizationShowInterface : public SynchronizationRepositoryInterface {};
class SynchronizationPriceInterface : public SynchronizationRepositoryInterface {};
class SynchronizationGateInterface : public SynchronizationRepositoryInterface {};
class SynchronizationGatePriceInterface : public SynchronizationRepositoryInterface {};
class SynchronizationZonePriceInterface : public SynchronizationRepositoryInterface {};
class SynchronizationZoneRuleInterface : public SynchronizationRepositoryInterface {};
class SynchronizationPartnerInterface : public SynchronizationRepositoryInterface {};
class SynchronizationSurveyInterface : public SynchronizationRepositoryInterface {};

} // namespace quorvel
