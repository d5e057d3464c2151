// One change, as the collaborator's browser sends it to the main device and as it is answered.

/** A change sent to the main device from a collaborator's browser. */
export interface MutationExterne {
  type: string;
  table: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number;
}

export interface ReponseMutationExterne {
  ok: boolean;
  offline?: boolean;
  conflict?: boolean;
  record?: Record<string, unknown>;
  message?: string;
}
