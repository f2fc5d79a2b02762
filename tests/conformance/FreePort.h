#pragma once

// A loopback port that nothing listens on: bound once to learn a free number, then released.
int UnusedLoopbackPort();
