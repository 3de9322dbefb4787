#pragma once
// `morselmaw-server admin ...`: promotion codes, publishing a content folder, looking a
// player up, counts. Writes what it did to `out`, errors to `err`; returns the exit status.
#include <ostream>
#include <string>
#include <vector>

int ZuServerAdminRun(const std::vector<std::string>& args, const std::string& dbUrl,
                     const std::string& contentDir, std::ostream& out, std::ostream& err);
// The usage text of the admin commands, part of --help.
const char* ZuServerAdminUsage();

// Copies a content folder over `target` after checking it reads as served content. A level
// whose definition changed against the one in `target` gets a higher last_update_config, so
// games download it. Files are replaced by renames, never left half written.
bool ZuServerPublishContent(const std::string& source, const std::string& target, std::ostream& out,
                            std::string& error);
