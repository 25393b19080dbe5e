#pragma once

namespace quellora
{

// An interrupted or terminated run leaves no temporary file behind: SIGINT, SIGTERM and SIGHUP
// remove the files being written, then end the process as the signal would have. A file size
// limit (SIGXFSZ) turns into a failed write instead of killing the process.
void removeTemporariesOnSignals();

} // namespace quellora
