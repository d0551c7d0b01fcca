#include "process/TrainerTarget.h"

#include "model/Trainer.h"
#include "process/PlaceResolver.h"

std::shared_ptr<TargetSession> attachTarget(Trainer& trainer, std::shared_ptr<ProcessMemory> memory,
                                            std::shared_ptr<TargetModules> modules, TargetIdentity identity,
                                            std::shared_ptr<TargetThreads> threads) {
    auto session = std::make_shared<TargetSession>(std::move(memory), std::move(modules), trainer.places,
                                                   std::move(identity), std::move(threads));
    trainer.setTarget(session);
    return session;
}

bool refreshPlaces(Trainer& trainer, const std::stop_token& stop, RefreshWait wait) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    if (!session) {
        return !trainer.places; // with places, no session means no game
    }
    return session->refreshPlaces(stop, wait);
}

uint32_t processIdOf(const Trainer& trainer) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    return session ? session->identity().processId : 0;
}
