// For tests only: each test starts on an empty database of its own.
import { IDBFactory } from "fake-indexeddb";
import { fermerBase } from "./base";

export async function baseNeuve(): Promise<void> {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
}
