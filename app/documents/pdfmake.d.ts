// The two browser-build entry points of pdfmake that the documents load on demand.
declare module "pdfmake/build/pdfmake" {
  interface DocumentPdf {
    getBase64(): Promise<string>;
  }
  const pdfMake: {
    createPdf(definition: object): DocumentPdf;
    addVirtualFileSystem(vfs: Record<string, string>): void;
    setFonts(polices: Record<string, Record<string, string>>): void;
  };
  export default pdfMake;
}

declare module "pdfmake/build/vfs_fonts" {
  const vfs: Record<string, string>;
  export default vfs;
}
