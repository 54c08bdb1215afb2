import { create } from 'zustand';
import { api, listen, type UpdateInfo } from '../bridge';
import { finishWritingNow } from '../compose/atProcessEnd';
import { t } from '../i18n';
import { errorText, ignoreFailure } from '../lib/errors';

export const useUpdate = create(() => ({
  info: null as UpdateInfo | null,
  /** The version that no dialog offers again while Plivet runs: the user put it off, or a screen showed it. */
  postponed: null as string | null,
  phase: 'idle' as 'idle' | 'downloading' | 'restarting',
  /** How much is downloaded, when the size is known. */
  fraction: null as number | null,
  error: null as string | null,
}));

export async function checkForUpdate() {
  useUpdate.setState({ info: await api.checkUpdate() });
}

/** For a screen that shows the answer itself: no dialog offers the version that is found. */
export async function checkWithoutAsking() {
  const info = await api.checkUpdate();
  useUpdate.setState({ info, postponed: info.latest });
}

// Each install asked for is numbered: one that a later step finds is no longer the latest was called off.
let latestInstall = 0;

/** Not now. An install under way is called off: its download is stopped, and nothing is installed. */
export function postponeUpdate() {
  const { phase } = useUpdate.getState();
  if (phase !== 'idle') latestInstall++;
  if (phase === 'downloading') void api.cancelUpdateDownload().catch(ignoreFailure);
  useUpdate.setState(({ info }) => ({ postponed: info?.latest ?? null, error: null, phase: 'idle', fraction: null }));
}

function refusedDownload(info: UpdateInfo | null) {
  const error = [t('update.notInstallable'), ...(info?.download_url ? [t('update.fromSite')] : [])].join(' ');
  return { phase: 'idle' as const, postponed: info?.latest ?? null, error };
}

export async function installUpdate() {
  if (useUpdate.getState().phase !== 'idle') return;
  const install = ++latestInstall;
  const current = () => install === latestInstall;
  useUpdate.setState({ phase: 'downloading', fraction: null, error: null });
  const stop = listen('update-progress', ({ done, total }) => {
    if (current()) useUpdate.setState({ fraction: total ? done / total : null });
  });
  try {
    const version = await api.downloadUpdate();
    if (!current()) return;
    // Nothing to install here, though a newer version was announced: its dialog closes, but the version is
    // still offered for download, and it is no reason to say that Plivet is up to date.
    if (!version) return useUpdate.setState(({ info }) => refusedDownload(info));
    useUpdate.setState({ phase: 'restarting' });
    // Installing ends the process, and with it a mail that the page still holds back or that is being written.
    const lost = await finishWritingNow();
    if (!current()) return;
    if (lost) {
      return useUpdate.setState({
        phase: 'idle',
        error: t(lost === 'unsent' ? 'update.mailUnsent' : 'update.writingUnkept'),
      });
    }
    await api.installUpdate();
  } catch (error) {
    if (current()) useUpdate.setState({ phase: 'idle', error: errorText(error) });
  } finally {
    stop();
  }
}
