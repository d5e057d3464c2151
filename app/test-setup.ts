// Every unit test gets a fresh in-memory IndexedDB; component tests opt into jsdom per file.
import "fake-indexeddb/auto";
import { configure } from "@testing-library/dom";

// PIN digests run the real 600 000 PBKDF2 iterations; on a busy two-core machine a screen can take a few
// seconds to answer, so waits allow for that instead of failing on the machine's load.
configure({ asyncUtilTimeout: 15_000 });
