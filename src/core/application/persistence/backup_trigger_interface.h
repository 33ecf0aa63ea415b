#pragma once

namespace quorvel {

// Asks for an automatic backup of the key-value document; the layer that keeps the backups decides when
// (and whether) one is made.
class BackupTriggerInterface {
public:
    virtual ~BackupTriggerInterface() = default;

    virtual void triggerBackup() = 0;
};

} // namespace quorvel
