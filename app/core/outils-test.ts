// For tests only: each test starts on an empty database of its own.
import { IDBFactory, IDBObjectStore } from "fake-indexeddb";
import { vi } from "vitest";
import { fermerBase } from "./base";

export async function baseNeuve(): Promise<void> {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
}

/**
 * Every put of the record `id` goes to `refuser` instead (which throws, or answers a request that will
 * fail); the others are stored. Undone by `vi.restoreAllMocks()`.
 */
export function refuserPut(
  id: string,
  refuser: (store: IDBObjectStore, valeur: unknown) => IDBRequest,
): void {
  const put = IDBObjectStore.prototype.put;
  vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (
    this: IDBObjectStore,
    valeur: unknown,
    cle?: IDBValidKey,
  ) {
    return (valeur as { id?: unknown }).id === id ? refuser(this, valeur) : put.call(this, valeur, cle);
  });
}
