"""Writes a snapshot document with 5 modules of N records each and one manager account (for lan.bench.sh)."""
import json
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
modules = ["biens_immobiliers", "loyers", "travaux", "impots_assurances", "flux_tresorerie"]
tables = {
    m: [
        {
            "id": f"{m}-{i:05d}",
            "op_uuid": f"00000000-0000-4000-8000-{i:012d}",
            "version_enregistrement": 1 + i % 7,
            "cree_le": "2025-03-14T09:26:53.589Z",
            "modifie_le": "2025-06-01T12:00:00.000Z",
            "est_exemple": False,
            "est_formation": False,
            "designation": f"Fiche {i} du module {m}",
            "reference": f"REF-{i:06d}",
            "date": "14/03/2025",
            "montant": 125000 + i,
            "observations": "Relevé contrôlé, quittance remise au locataire.",
        }
        for i in range(n)
    ]
    for m in modules
}
snapshot = {
    "app_nom": "VANTRO Logivo Pro",
    "structure": {"nomOrganisme": "SCI Banc d'essai"},
    "comptes": [
        {
            "id": "c1",
            "identifiant": "banc",
            "nom_complet": "Banc d'essai",
            "role": "gestionnaire",
            "actif": True,
            "sel_hex": "00",
            "pin_hash_hex": "a" * 64,
            "mot_de_passe_hash_hex": "b" * 64,
            "premier_acces": False,
        }
    ],
    "invitations": [],
    "tables": tables,
    "tombstones": [],
}
json.dump(snapshot, sys.stdout, ensure_ascii=False, separators=(",", ":"))
