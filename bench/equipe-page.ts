// Page side of the team benchmark: the main device's exchange loop, bundled with app/ and run in Chromium on
// the real IndexedDB, against an in-page host that answers like the LAN server's commands.
import { catalogue, enUneTransaction } from "../app/core";
import { fusionnerStructure } from "../app/core/structure";
import { BoucleEchange } from "../app/team/echange";
import type { HoteWifi, Tirage } from "../app/team/hoteWifi";
import { FabriqueInstantane } from "../app/team/instantane";

let aTirer: Tirage | null = null;
let revision = 1;
let octetsPublies = 0;

const hote: HoteWifi = {
  present: true,
  demarrer: async () => {
    throw new Error("inutile ici");
  },
  arreter: async () => undefined,
  statut: async () => {
    throw new Error("inutile ici");
  },
  revoquer: async () => undefined,
  // The page's side of a host call: the snapshot crosses the bridge as text.
  publier: async (json) => {
    octetsPublies = json.length;
    return { ok: true, revision: ++revision };
  },
  tirer: async () => {
    // Like the server: the queue is emptied by the pull, the revision is the current one.
    const t = aTirer ?? { mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision };
    aTirer = null;
    return t;
  },
};

const fabrique = new FabriqueInstantane();
const boucle = new BoucleEchange({
  hote: () => hote,
  instantane: () => fabrique.texte(fusionnerStructure(undefined), []),
});

async function remplir(parModule: number) {
  for (const m of catalogue) {
    await enUneTransaction([m.table], async (tx) => {
      const store = tx.objectStore(m.table);
      for (let i = 0; i < parModule; i++) {
        const exemple = m.exemples[i % m.exemples.length];
        void store.put({
          ...exemple,
          id: `${m.id}-${i}`,
          op_uuid: `op-${m.id}-${i}`,
          version_enregistrement: 1,
          cree_le: "2026-01-01T00:00:00.000Z",
          modifie_le: "2026-01-01T00:00:00.000Z",
          est_exemple: false,
          est_formation: false,
        });
      }
    });
  }
}

/** The next pull delivers `n` upserts and deletes by a collaborator, on existing and new records. */
function preparerTirage(n: number, tour: number) {
  const table = catalogue[0].table;
  aTirer = {
    mutations: Array.from({ length: n }, (_, i) =>
      i % 10 === 9
        ? {
            op_uuid: `del-${tour}-${i}`,
            type: "delete",
            table,
            id: `${catalogue[0].id}-${tour * 100 + i}`,
            utilisateur: "awa",
          }
        : {
            op_uuid: `up-${tour}-${i}`,
            type: "upsert",
            table,
            record: { ...catalogue[0].exemples[0], id: `collab-${tour}-${i}`, op_uuid: `up-${tour}-${i}` },
            utilisateur: "awa",
          },
    ),
    comptes_maj: null,
    invitations_maj: null,
    sessions: [],
    revision: revision + n,
  };
}

async function mesurer(tours: number, avant: (tour: number) => void) {
  const durees: number[] = [];
  for (let t = 0; t < tours; t++) {
    avant(t);
    const debut = performance.now();
    await boucle.echanger();
    durees.push(performance.now() - debut);
  }
  durees.sort((a, b) => a - b);
  return { mediane: durees[Math.floor(durees.length / 2)], max: durees[durees.length - 1] };
}

(globalThis as unknown as { bancEquipe: unknown }).bancEquipe = {
  remplir,
  octetsPublies: () => octetsPublies,
  // The first exchange of a page always publishes; warm it up first.
  chauffer: () => boucle.echanger(),
  echangesAvecChangements: (tours: number, n: number) => mesurer(tours, (t) => preparerTirage(n, t)),
  echangesInactifs: (tours: number) => mesurer(tours, () => undefined),
};
